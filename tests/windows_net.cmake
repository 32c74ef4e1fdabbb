# The Windows tests that need servers. The servers run natively: the Linux
# build's test peer (tests/support/peer), started before these tests and
# stopped after them, reached over loopback; the Windows programs drive it
# through the TestServer and TestProxy of tests/support/windows. Its HTTPS
# CAs go into the Wine prefix's Root store, as a user would add one: TLS
# verification stays on. Included by windows.cmake here.

set(VANTREL_LINUX_BUILD "" CACHE PATH
  "A Linux build of this project with vantrel-test-peer and vantrel-track built")
if(NOT VANTREL_LINUX_BUILD)
  message(STATUS "No VANTREL_LINUX_BUILD: the Windows tests that need servers are left out")
  return()
endif()

set(peer_dir ${CMAKE_BINARY_DIR}/test-peer)
add_test(NAME test_peer_start COMMAND ${VANTREL_LINUX_BUILD}/tests/vantrel-test-peer start ${peer_dir})
add_test(NAME test_peer_stop COMMAND ${VANTREL_LINUX_BUILD}/tests/vantrel-test-peer stop ${peer_dir})
# One fixture, net_servers, for the peer and the trust of its CA: the test
# discovery hands a test one fixture name only.
set_tests_properties(test_peer_start PROPERTIES FIXTURES_SETUP net_servers TIMEOUT 60)
set_tests_properties(test_peer_stop PROPERTIES FIXTURES_CLEANUP net_servers TIMEOUT 60)

add_library(vantrel_pem_certificates STATIC support/windows/PemCertificates.cpp)
target_include_directories(vantrel_pem_certificates PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantrel_pem_certificates PUBLIC crypt32)
add_executable(vantrel-trust-ca support/windows/TrustCaMain.cpp)
target_link_libraries(vantrel-trust-ca PRIVATE vantrel_pem_certificates)
add_test(NAME trust_test_ca COMMAND vantrel-trust-ca ${peer_dir}/ca.pem)
set_tests_properties(trust_test_ca PROPERTIES
  FIXTURES_SETUP net_servers FIXTURES_REQUIRED wine_prefix DEPENDS test_peer_start TIMEOUT 120)

# The Windows support folder comes first: its support/TestServer.h and
# support/TestProxy.h stand in for those of the in-process servers.
add_library(vantrel_windows_net_support STATIC
  support/windows/ChildProgram.cpp support/windows/ChildProgram.h
  support/windows/PeerClient.cpp support/windows/PeerClient.h
  support/windows/RemoteServers.cpp support/windows/WindowsTestPki.cpp
  support/peer/PeerProtocol.cpp support/peer/PeerProtocol.h
  support/RecordedRequest.cpp support/RecordedRequest.h
  support/Reply.cpp support/Reply.h)
target_include_directories(vantrel_windows_net_support BEFORE PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/windows)
target_compile_definitions(vantrel_windows_net_support PUBLIC
  VANTREL_TEST_PEER_DIR="${peer_dir}")
target_link_libraries(vantrel_windows_net_support PUBLIC
  vantrel_windows_test_support vantrel_pem_certificates ws2_32)

# vantrel_windows_net_test(<program> <folder> <test source>...): as
# vantrel_windows_test, with the peer's servers and the trusted test CA.
function(vantrel_windows_net_test name folder)
  set(vantrel_windows_test_fixture net_servers)
  vantrel_windows_test(${name} ${folder} ${ARGN})
  target_link_libraries(${name} PRIVATE vantrel_windows_net_support)
  # Ahead of the shared support headers, which it stands in for.
  target_include_directories(${name} BEFORE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/windows)
endfunction()

# The HTTP clients on the platform's WinHTTP and WinINet. The tests that arm
# the stand-in's seam, script answers byte by byte or drive the Qt window stay
# with the Linux build.
if(TARGET vantrel_http)
  vantrel_windows_net_test(test_http_wininet http/wininet
    fetch_request_test.cpp fetch_response_test.cpp)
  target_link_libraries(test_http_wininet PRIVATE vantrel_http)
  vantrel_windows_net_test(test_http_winhttp http/winhttp
    request_test.cpp response_test.cpp security_test.cpp)
  target_link_libraries(test_http_winhttp PRIVATE vantrel_http)
endif()

# vantrel-track.exe answers as the Linux vantrel-track does, asked the same.
if(TARGET vantrel-track)
  add_test(NAME vantrel_track_matches_linux
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/track_matches_linux.sh
      ${VANTREL_LINUX_BUILD}/src/vantrel-track ${CMAKE_CROSSCOMPILING_EMULATOR}
      $<TARGET_FILE:vantrel-track> ${peer_dir})
  set_tests_properties(vantrel_track_matches_linux PROPERTIES
    FIXTURES_REQUIRED net_servers TIMEOUT 600)
endif()

# The window, queried for every demo number, ends with what the Linux
# vantrel-track prints for it; the window of the first is kept as a picture.
if(TARGET vantrel)
  add_executable(vantrel-window-query app/window_query.cpp)
  target_link_libraries(vantrel-window-query PRIVATE vantrel_track_command vantrel_gui_screenshot
    vantrel_windows_manifest)
  add_test(NAME vantrel_window_matches_linux
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/window_matches_track.sh
      ${VANTREL_LINUX_BUILD}/src/vantrel-track ${peer_dir}
      ${CMAKE_BINARY_DIR}/screenshots/vantrel-windows.png
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vantrel-window-query>)
  set_tests_properties(vantrel_window_matches_linux PROPERTIES
    FIXTURES_REQUIRED net_servers TIMEOUT 900)
endif()

# Hostile trace answers through whole queries: in the test's process, and
# through vantrel-track.exe and the window program as its child processes.
# Alone, as their answers of up to 150 MB take memory and both cores.
if(TARGET vantrel-track AND TARGET vantrel-window-query)
  set(vantrel_windows_test_properties RUN_SERIAL TRUE TIMEOUT 1200)
  vantrel_windows_net_test(test_app_hostile app/windows hostile_answers_test.cpp)
  unset(vantrel_windows_test_properties)
  target_link_libraries(test_app_hostile PRIVATE vantrel_app)
  target_compile_definitions(test_app_hostile PRIVATE
    VANTREL_TRACK_PROGRAM="Z:$<TARGET_FILE:vantrel-track>"
    VANTREL_WINDOW_QUERY_PROGRAM="Z:$<TARGET_FILE:vantrel-window-query>")
  add_dependencies(test_app_hostile vantrel-track vantrel-window-query vantrel-script-host)
endif()

# The Wine server stops only after the last test of either fixture: a test
# that starts a server of its own would hand it its output and wait for it.
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP "wine_prefix;net_servers")
