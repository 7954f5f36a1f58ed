# The update service endpoint, fixed at build time. The default is a closed port on the loopback
# address, so a build reaches no machine but its own unless a release build names the real
# service. There is deliberately no run-time override: the reply authorises running code.
set(ORBELANT_UPDATE_ENDPOINT "https://127.0.0.1:9/orbelant/api/v1/latest-version"
    CACHE STRING "Update service endpoint: an https URL whose path ends in api/v1/latest-version")
if(NOT ORBELANT_UPDATE_ENDPOINT MATCHES "^https://[^/?#@\"\\\\]+/([^?#\"\\\\]*/)?api/v1/latest-version$")
  message(FATAL_ERROR
    "ORBELANT_UPDATE_ENDPOINT must be an https URL ending in api/v1/latest-version, "
    "not \"${ORBELANT_UPDATE_ENDPOINT}\"")
endif()
# Only the file that reads it is compiled with it, so changing it rebuilds one file.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/controllers/app/updateManagerConfig.cpp
  TARGET_DIRECTORY orbelant_core
  APPEND PROPERTY COMPILE_DEFINITIONS "ORBELANT_UPDATE_ENDPOINT=\"${ORBELANT_UPDATE_ENDPOINT}\"")
if(WIN32)
  target_link_libraries(orbelant_core PRIVATE shell32)
endif()
