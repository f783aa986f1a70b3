# The test support gives the run a throw-away HOME and a system log that keeps nothing.
zenlar_bench(bench_searchui LINKS zenlar_app zenlar_testsupport)
