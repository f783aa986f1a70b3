zenlar_bench(bench_menu LINKS zenlar_app)
