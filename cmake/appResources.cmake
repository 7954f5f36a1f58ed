# Font resources of the program. Each resource name below is looked up first in the repository's
# fonts/ folder (the display and mono faces, which Debian does not package, kept there as TrueType
# with their licences) and then among the installed fonts (the fonts-inter package ships the UI
# family as OpenType; the font database reads the format from the data, not from the name). A face
# found nowhere is left out of the resources and start-up falls back to the family's fallback name.
#
# Sets ORBELANT_APP_RESOURCES to the generated .qrc for the program's sources (and for tests
# that need the real resources).
set(_font_dirs ${CMAKE_SOURCE_DIR}/fonts /usr/share/fonts /usr/local/share/fonts)
set(_font_faces
  "Inter-Regular.ttf|Inter-Regular.otf"
  "Inter-Medium.ttf|Inter-Medium.otf"
  "Inter-SemiBold.ttf|Inter-SemiBold.otf"
  "Inter-Bold.ttf|Inter-Bold.otf"
  "Inter-Italic.ttf|Inter-Italic.otf"
  "Inter-SemiBoldItalic.ttf|Inter-SemiBoldItalic.otf"
  "Inter-BoldItalic.ttf|Inter-BoldItalic.otf"
  "Montserrat-Regular.ttf|Montserrat-Regular.ttf"
  "Montserrat-SemiBold.ttf|Montserrat-SemiBold.ttf"
  "Montserrat-Bold.ttf|Montserrat-Bold.ttf"
  "IBMPlexMono-Medium.ttf|IBMPlexMono-Medium.ttf"
  "IBMPlexMono-SemiBold.ttf|IBMPlexMono-SemiBold.ttf"
  "DexterC-Regular.ttf|DexterC-Regular.ttf")

set(_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/fonts\">\n")
set(_missing "")
foreach(_face IN LISTS _font_faces)
  string(REPLACE "|" ";" _pair "${_face}")
  list(GET _pair 0 _alias)
  list(GET _pair 1 _file)
  set(_found "")
  foreach(_dir IN LISTS _font_dirs)
    if(NOT _found AND IS_DIRECTORY ${_dir})
      file(GLOB_RECURSE _found ${_dir}/${_file})
    endif()
  endforeach()
  if(_found)
    list(GET _found 0 _path)
    string(APPEND _qrc "  <file alias=\"${_alias}\">${_path}</file>\n")
  else()
    list(APPEND _missing ${_file})
  endif()
endforeach()
string(APPEND _qrc "</qresource>\n</RCC>\n")
if(_missing)
  message(STATUS "Fonts not installed, start-up falls back for them: ${_missing}")
endif()

set(ORBELANT_APP_RESOURCES ${CMAKE_BINARY_DIR}/appFonts.qrc)
# Written only when the content changes, so a reconfigure does not rebuild the resources.
file(CONFIGURE OUTPUT ${ORBELANT_APP_RESOURCES} CONTENT "${_qrc}")
