# The folders that tests and benchmarks are sorted into: one per back-end subsystem, named as
# under controllers/, and views/ for the interface over the back end.
set(ORBELANT_TOPIC_FOLDERS engine refinement pipeline passes import jobs reports app views)

# orbelant_include_topics(): includes every <folder>/<topic>.cmake below the calling
# CMakeLists.txt, in path order. A macro, so that what a topic defines is the caller's, as if
# the topic were written there.
macro(orbelant_include_topics)
  set(_orbelant_topics)
  foreach(_orbelant_folder IN LISTS ORBELANT_TOPIC_FOLDERS)
    file(GLOB _orbelant_found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_orbelant_folder}/*.cmake)
    list(APPEND _orbelant_topics ${_orbelant_found})
  endforeach()
  list(SORT _orbelant_topics)
  foreach(_orbelant_topic IN LISTS _orbelant_topics)
    include(${_orbelant_topic})
  endforeach()
endmacro()
