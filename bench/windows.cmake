# The benchmarks of the Windows build, run under Wine by bench/run. Included
# by CMakeLists.txt here.

# The script control in its host beside the system's in process.
add_executable(bench_script_host windows/script_host.cpp)
target_include_directories(bench_script_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_script_host PRIVATE
  vantrel_script vantrel_platform_components vantrel_platform_com)
add_dependencies(bench_script_host vantrel-script-host)

# The Win32 window's log filling up, beside the Qt window's (window_log.cpp).
add_executable(bench_window_log window_log.cpp)
target_link_libraries(bench_window_log PRIVATE vantrel_app vantrel_platform_gui)
