zenlar_bench(bench_macsim)
