# The benchmarks of the Windows build, run under Wine by bench/run.

# The Win32 window's log filling up, beside the Qt window's (window_log.cpp).
add_executable(bench_window_log ${CMAKE_CURRENT_SOURCE_DIR}/window_log.cpp)
target_link_libraries(bench_window_log PRIVATE vantrel_app vantrel_platform_gui)
