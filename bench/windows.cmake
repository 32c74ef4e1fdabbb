# The Windows build's benchmarks, run under Wine by bench/run. Included by
# CMakeLists.txt here.

add_executable(bench_script_host windows/script_host.cpp)
target_include_directories(bench_script_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_script_host PRIVATE
  vantrel_script vantrel_platform_components vantrel_platform_com)
add_dependencies(bench_script_host vantrel-script-host)
