zenlar_bench(bench_runner LINKS zenlar_core)
