# The Windows build's tests: a chosen list of the test programs, built from
# the same test sources, run under Wine by CTest (the toolchain's emulator,
# scripts/wine-run). A test of a Linux stand-in's internals is simply not
# listed. Included by CMakeLists.txt here.

# For the manifest of the test programs that show the window.
enable_language(RC)

# GoogleTest from the sources Debian's googletest package ships.
set(VANTREL_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${VANTREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Every test run starts from a new Wine prefix of the build's own, and its
# server runs until the run's end.
add_test(NAME wine_prefix COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run --fresh ${CMAKE_BINARY_DIR})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
add_test(NAME wine_prefix_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run --stop ${CMAKE_BINARY_DIR})
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)

add_library(vantrel_windows_test_support INTERFACE)
target_include_directories(vantrel_windows_test_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantrel_windows_test_support INTERFACE
  vantrel_charset vantrel_script vantrel_platform_components vantrel_platform_com
  vantrel_platform_codepage vantrel_platform_messages vantrel_text GTest::gtest_main)

# vantrel_windows_test(<program> <folder> <test source>...): the named
# sources of tests/<folder>/ as one program.
# The tests need the fixture wine_prefix, or the one a caller names in
# vantrel_windows_test_fixture (one that brings wine_prefix with it); a
# caller's vantrel_windows_test_properties are added to each test's.
function(vantrel_windows_test name folder)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vantrel_windows_test_support)
  if(NOT vantrel_windows_test_fixture)
    set(vantrel_windows_test_fixture wine_prefix)
  endif()
  # Listed when CTest runs, so that building needs no Wine.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES FIXTURES_REQUIRED ${vantrel_windows_test_fixture} TIMEOUT 60
      ${vantrel_windows_test_properties})
endfunction()

vantrel_windows_test(test_text text
  sort_text_lines_test.cpp text_between_test.cpp text_ops_test.cpp)
# The table test reads the Linux converter itself.
vantrel_windows_test(test_platform_codepage platform/codepage codepage_test.cpp)
vantrel_windows_test(test_platform_com platform/com com_test.cpp variant_test.cpp)
vantrel_windows_test(test_platform_components platform/components
  regexp_test.cpp stream_test.cpp windows/script_host_test.cpp)
vantrel_windows_test(test_script_json script/json
  loader_test.cpp script_json_core_test.cpp script_json_members_test.cpp)
vantrel_windows_test(test_script_regex script/regex regex_object_test.cpp)
vantrel_windows_test(test_charset charset convert_charset_test.cpp)
include(windows_net.cmake)

# The Win32 window, made on the test's own thread, and the window program as
# a child process that the tests close during a query.
if(TARGET vantrel)
  # One at a time: a window another test shows at the same moment on the same
  # X display takes the activation, and with it the focus a test looks at.
  set(vantrel_windows_test_properties RUN_SERIAL TRUE)
  vantrel_windows_test(test_platform_gui platform/gui
    windows/window_test.cpp windows/controls_test.cpp windows/query_click_test.cpp
    windows/close_test.cpp windows/dpi_test.cpp windows/accessibility_test.cpp
    supersede_test.cpp)
  # Per-monitor DPI aware by the programs' manifest, as the window's programs are.
  target_link_libraries(test_platform_gui PRIVATE vantrel_app vantrel_platform_gui
    vantrel_windows_manifest oleacc oleaut32 ole32 uuid)
  add_executable(gui_close_helper platform/gui/windows/close_helper.cpp)
  target_link_libraries(gui_close_helper PRIVATE vantrel_app vantrel_windows_manifest)
  target_link_options(gui_close_helper PRIVATE -mwindows)
  add_dependencies(test_platform_gui gui_close_helper)
  unset(vantrel_windows_test_properties)
endif()
