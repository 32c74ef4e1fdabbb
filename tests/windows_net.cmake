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

# The test peer's servers as the tests drive them (support/TestServer.h).
add_library(vantrel_windows_net_support STATIC
  support/windows/ChildProgram.cpp support/windows/ChildProgram.h
  support/windows/PeerClient.cpp support/windows/PeerClient.h
  support/windows/RemoteServers.cpp support/windows/WindowsTestPki.cpp
  support/peer/PeerProtocol.cpp support/peer/PeerProtocol.h
  support/RecordedRequest.cpp support/RecordedRequest.h
  support/Reply.cpp support/Reply.h)
target_compile_definitions(vantrel_windows_net_support PUBLIC
  VANTREL_TEST_PEER_DIR="${peer_dir}")
target_link_libraries(vantrel_windows_net_support PUBLIC
  vantrel_windows_test_support vantrel_pem_certificates ws2_32)

# vantrel_windows_net_test(<program> <test source>...): as
# vantrel_windows_test, with the peer's servers and the trusted test CA.
function(vantrel_windows_net_test name)
  set(vantrel_windows_test_fixture net_servers)
  vantrel_windows_test(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vantrel_windows_net_support)
endfunction()

# vantrel-track.exe answers as the Linux vantrel-track does, asked the same.
add_test(NAME vantrel_track_matches_linux
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/track_matches_linux.sh
    ${VANTREL_LINUX_BUILD}/src/vantrel-track ${CMAKE_CROSSCOMPILING_EMULATOR}
    $<TARGET_FILE:vantrel-track> ${peer_dir})
set_tests_properties(vantrel_track_matches_linux PROPERTIES
  FIXTURES_REQUIRED net_servers TIMEOUT 600)

# The window, queried for every demo number, ends with what the Linux
# vantrel-track prints for it; the window of the first is kept as a picture.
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

# The Wine server stops only after the last test of either fixture: a test
# that starts a server of its own would hand it its output and wait for it.
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP "wine_prefix;net_servers")
