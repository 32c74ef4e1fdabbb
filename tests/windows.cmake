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

add_library(vantrel_windows_test_main STATIC support/windows/TestMain.cpp)
target_link_libraries(vantrel_windows_test_main PUBLIC vantrel_platform_components GTest::gtest)
add_library(vantrel_windows_test_support INTERFACE)
target_include_directories(vantrel_windows_test_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
# Every layer, as vantrel_for_tests on Linux: a test of any folder links.
target_link_libraries(vantrel_windows_test_support INTERFACE
  vantrel_app vantrel_http vantrel_charset vantrel_script vantrel_platform_gui
  vantrel_platform_components vantrel_platform_com vantrel_platform_codepage
  vantrel_platform_messages vantrel_text vantrel_windows_test_main)

# vantrel_windows_test(<program> <test source>...): the sources (relative to
# tests/) as one program. The tests need the fixture wine_prefix, or the one
# a caller names in vantrel_windows_test_fixture (one that brings
# wine_prefix with it); a caller's vantrel_windows_test_properties are added
# to each test's.
function(vantrel_windows_test name)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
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

# The Windows test programs are chosen by exclusion: every folder of
# *_test.cpp files, its windows/ folder included, is one program, as on
# Linux, less the tests below that only Linux has. A new test is a Windows
# test too unless it is listed here, with its reason.
set(linux_only_tests
  # The stand-ins' own insides: the GBK table, the ICU stream, QJSEngine and
  # its sandbox, the libcurl transport, the stand-in WinHTTP and WinINet.
  platform/codepage/gbk_table_test.cpp
  platform/components/script_control_test.cpp
  platform/components/script_host_test.cpp
  platform/components/stream_icu_test.cpp
  platform/net/
  platform/winhttp/
  platform/wininet/
  # The stand-in WinHTTP's seam (fail one call, record the calls), and
  # answers scripted byte by byte by a server in the test's own process.
  http/winhttp/calls_test.cpp
  http/winhttp/failures_test.cpp
  http/winhttp/response_seam_test.cpp
  http/wininet/fetch_scripted_answers_test.cpp
  # The Qt window's alone (and the libcurl transport's abort at a later
  # click); the Win32 window's alone are in platform/gui/windows/.
  platform/gui/qt/
  # Whole programs with the in-process demo service, which the Windows
  # programs do not have (their whole queries are in app/windows/ and the
  # checks against the Linux vantrel-track in windows_net.cmake), and the
  # Linux install tree.
  app/query_window_test.cpp
  app/tracking_query_test.cpp
  app/vantrel_test.cpp
  app/vantrel_track_test.cpp
  demo/
  hostile/
  install/)

# The folders whose tests talk to the test peer's servers (windows_net.cmake).
set(net_test_folders app http/winhttp http/wininet)

file(GLOB_RECURSE test_sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  *_test.cpp)
foreach(excluded IN LISTS linux_only_tests)
  if(excluded MATCHES "/$")
    list(FILTER test_sources EXCLUDE REGEX "^${excluded}")
  else()
    list(REMOVE_ITEM test_sources ${excluded})
  endif()
endforeach()
vantrel_test_folders(windows_test_folders windows ${test_sources})
include(windows_net.cmake)

# One program per folder, named as on Linux. The window tests run one at a
# time: a window another test shows at the same moment on the same X display
# takes the activation, and with it the focus a test looks at. The whole
# queries of app/ run alone too, as their answers of up to 150 MB take
# memory and both cores.
foreach(folder IN LISTS windows_test_folders)
  string(REPLACE "/" "_" name "test_${folder}")
  set(sources ${test_sources})
  list(FILTER sources INCLUDE REGEX "^${folder}/([^/]+|windows/[^/]+)$")
  set(vantrel_windows_test_properties "")
  if(folder STREQUAL "platform/gui")
    set(vantrel_windows_test_properties RUN_SERIAL TRUE)
  elseif(folder STREQUAL "app")
    set(vantrel_windows_test_properties RUN_SERIAL TRUE TIMEOUT 1200)
  endif()
  if(folder IN_LIST net_test_folders)
    # Without a Linux build there is no test peer to talk to.
    if(VANTREL_LINUX_BUILD)
      vantrel_windows_net_test(${name} ${sources})
    endif()
  else()
    vantrel_windows_test(${name} ${sources})
  endif()
endforeach()
unset(vantrel_windows_test_properties)

# The window tests: per-monitor DPI aware by the programs' manifest, as the
# window's programs are, and the window program as a child process that the
# tests close during a query.
target_link_libraries(test_platform_gui PRIVATE vantrel_windows_manifest oleacc oleaut32 ole32
  uuid)
add_executable(gui_close_helper platform/gui/windows/close_helper.cpp)
target_link_libraries(gui_close_helper PRIVATE vantrel_app vantrel_windows_manifest)
target_link_options(gui_close_helper PRIVATE -mwindows)
add_dependencies(test_platform_gui gui_close_helper)
if(VANTREL_LINUX_BUILD)
  # Whole queries through vantrel-track.exe and the window program as child
  # processes.
  target_compile_definitions(test_app PRIVATE
    VANTREL_TRACK_PROGRAM="Z:$<TARGET_FILE:vantrel-track>"
    VANTREL_WINDOW_QUERY_PROGRAM="Z:$<TARGET_FILE:vantrel-window-query>")
  add_dependencies(test_app vantrel-track vantrel-window-query vantrel-script-host)
endif()
