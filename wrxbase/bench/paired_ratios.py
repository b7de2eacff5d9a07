#!/usr/bin/python3
"""Runs wrxbase_import_bench (or wrxbase_type1_bench) in rounds and prints,
for every font on all cores and pinned to one core, the ratios of the
program's run to the reference tool's in the same round (tx -t1 for the
import, psautohint for the Type 1 export; wall time and processor time per
glyph): median and range.

    paired_ratios.py BUILD/bin/wrxbase_import_bench [ROUNDS] [MIN_TIME]
    paired_ratios.py BUILD/bin/wrxbase_type1_bench [ROUNDS] [MIN_TIME]

WRXBASE_BENCH_BIN (with LD_LIBRARY_PATH for its libraries) measures another
build of the program.

Within a round each run of the program comes right before the reference
tool's on the same font, so a pair shares the machine's load; the rounds
alternate the two in turn."""
import json
import statistics
import subprocess
import sys


def one_round(bench, min_time):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=" + min_time],
                         check=True, capture_output=True, text=True).stdout
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            continue
        label = b["label"]
        pinned = label.endswith(" pinned")
        tool = "tx" if " tx -t1" in label or " psautohint" in label else "wrxbase"
        font = label.split(" wrxbase ")[0].split(" tx -t1")[0].split(" psautohint")[0]
        runs[(font, pinned, tool)] = (b["per_glyph"], b["cpu_per_glyph"])
    return runs


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    min_time = sys.argv[3] if len(sys.argv) > 3 else "0.2"
    ratios = {}
    absolute = {}
    for _ in range(rounds):
        runs = one_round(bench, min_time)
        for (font, pinned, tool), value in runs.items():
            absolute.setdefault((font, pinned, tool), []).append(value)
            if tool != "wrxbase" or (font, pinned, "tx") not in runs:
                continue
            tx = runs[(font, pinned, "tx")]
            r = ratios.setdefault((font, pinned), ([], []))
            r[0].append(value[0] / tx[0])
            r[1].append(value[1] / tx[1] if tx[1] > 0 else float("inf"))

    def span(values):
        return "%.2fx (%.2f-%.2f)" % (statistics.median(values), min(values), max(values))

    print("%-18s %-9s %-24s %-24s %s" % ("font", "cores", "wall ratio", "processor ratio",
                                         "per glyph us: wrxbase wall/cpu, reference wall/cpu (medians)"))
    for (font, pinned), (wall, cpu) in sorted(ratios.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        ours = absolute[(font, pinned, "wrxbase")]
        tx = absolute[(font, pinned, "tx")]
        med = lambda rows, k: statistics.median(v[k] for v in rows) * 1e6
        print("%-18s %-9s %-24s %-24s %.1f/%.1f, %.1f/%.1f" %
              (font, "one" if pinned else "all", span(wall), span(cpu), med(ours, 0), med(ours, 1), med(tx, 0),
               med(tx, 1)))


if __name__ == "__main__":
    main()
