# Start-up and idle memory of the application against a minimal Qt Widgets program.
add_executable(zenlar_bench_minimal_window ${CMAKE_CURRENT_SOURCE_DIR}/minimal_window.cpp)
target_compile_options(zenlar_bench_minimal_window PRIVATE ${ZENLAR_WARNINGS})
target_link_libraries(zenlar_bench_minimal_window PRIVATE Qt6::Widgets)
zenlar_bench(bench_startup)
target_compile_definitions(bench_startup PRIVATE ZENLAR_PROBE="$<TARGET_FILE:zenlar_probe>"
                           ZENLAR_SEED="$<TARGET_FILE:zenlar_seed>"
                           ZENLAR_MINIMAL="$<TARGET_FILE:zenlar_bench_minimal_window>")
add_dependencies(bench_startup zenlar_probe zenlar_seed zenlar_bench_minimal_window)
