zenlar_bench(bench_search LINKS zenlar_search zenlar_tweaks)
# The real items are the test fixture's, so both measure the same texts.
target_include_directories(bench_search PRIVATE ${PROJECT_SOURCE_DIR}/tests)
