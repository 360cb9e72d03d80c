# Windows-side tests run under Wine in a prefix of their own inside the build tree.
# A setup fixture creates the prefix once and starts a persistent wineserver; every Wine test
# requires the fixture and holds a lock on the prefix, so they run one at a time.

set(QM_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(QM_WINE_RUN "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh")
# The tests that type keys and click as a user does send them to the X display through xdotool
# (installed by scripts/bootstrap.sh), found here and named to every Wine test.
find_program(QM_XDOTOOL xdotool)

add_test(NAME wine_prefix_start
         COMMAND "${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh" start "${QM_WINEPREFIX}")
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine RESOURCE_LOCK wineprefix)
add_test(NAME wine_prefix_stop
         COMMAND "${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh" stop "${QM_WINEPREFIX}")
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine RESOURCE_LOCK wineprefix)

# qm_add_wine_test(NAME name COMMAND target [args...] [WINDOWS_VERSION winxp|winxp64|vista|win7]
#                  [SCREEN_DPI dots-per-inch] [WORKING_DIRECTORY dir])
function(qm_add_wine_test)
  cmake_parse_arguments(ARG "" "NAME;WINDOWS_VERSION;SCREEN_DPI;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  list(POP_FRONT ARG_COMMAND target)
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  add_test(NAME ${ARG_NAME}
           COMMAND "${QM_WINE_RUN}" "$<TARGET_FILE:${target}>" ${ARG_COMMAND}
           WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  set(environment "WINEPREFIX=${QM_WINEPREFIX}")
  if(QM_XDOTOOL)
    list(APPEND environment "QM_XDOTOOL=${QM_XDOTOOL}")
  endif()
  if(ARG_WINDOWS_VERSION)
    list(APPEND environment "QM_WINDOWS_VERSION=${ARG_WINDOWS_VERSION}")
  endif()
  if(ARG_SCREEN_DPI)
    list(APPEND environment "QM_SCREEN_DPI=${ARG_SCREEN_DPI}")
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES
    ENVIRONMENT "${environment}"
    FIXTURES_REQUIRED wine
    RESOURCE_LOCK wineprefix
    TIMEOUT 300)
endfunction()
