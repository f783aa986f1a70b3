zenlar_bench(bench_scan LINKS zenlar_tweaks)
