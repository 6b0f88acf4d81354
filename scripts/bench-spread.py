#!/usr/bin/env python3
"""The spread beside the medians of a benchmark run's JSON output.

    bench/bench_keobin --benchmark_repetitions=7 --benchmark_out=run.json
    scripts/bench-spread.py run.json [CASE=REFERENCE ...]

For every case: MB/s by wall-clock time, median and min-max of the
repetitions, and its ratio to its reference (the case named after "=", else
BM_ReferenceLoop of the case's stream) by wall-clock and by CPU time: the
ratio of the medians, as the programs print it, and min-max of the ratios of
the repetitions taken in the same round (the i-th of each).
"""
import json
import statistics
import sys


def main():
    runs = json.load(open(sys.argv[1]))
    pairs = dict(a.split("=", 1) for a in sys.argv[2:])
    cases = {}
    for b in runs["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        cases.setdefault(b["run_name"], []).append(b)
    for c in cases.values():
        c.sort(key=lambda b: b.get("repetition_index", 0))
    print("load (1, 5, 15 min) at the end: %s" % runs["context"].get("load_avg"))
    print("%-46s %9s %17s  %-13s %-13s %s" % ("case", "MB/s", "min-max", "ratio wall",
                                             "ratio CPU", "of"))
    for name, reps in cases.items():
        # The library's rate goes by CPU time; this one by wall-clock time.
        mbs = [b["bytes_per_second"] * b["cpu_time"] / b["real_time"] / 1e6 for b in reps
               if "bytes_per_second" in b]
        line = "%-46s" % name
        if mbs:
            line += " %9.1f %8.1f-%-8.1f" % (statistics.median(mbs), min(mbs), max(mbs))
        else:
            line += " %9s %17s" % ("-", "-")
        ref = pairs.get(name) or "BM_ReferenceLoop/" + reps[0].get("label", "")
        if ref in cases and ref != name:
            base = cases[ref]
            for key in ("real_time", "cpu_time"):
                med = statistics.median(b[key] for b in base) / statistics.median(
                    b[key] for b in reps)
                each = [r[key] / b[key] for r, b in zip(base, reps)]
                line += "  %.3f (%.3f-%.3f)" % (med, min(each), max(each))
            line += "  " + ref
        print(line)


if __name__ == "__main__":
    main()
