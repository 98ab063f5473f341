#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them, times quillmark-cli against linesplit on a
# generated page file and prints every figure beside its target.
#
#   bench/run.sh                 everything (about two minutes)
#   QUILLMARK_BENCH_BUILD=DIR    build folder (default: build/bench)
#   QUILLMARK_BENCH_RUNS=N       runs of each program, the best one counts (default: 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMARK_BENCH_BUILD:-$root/build/bench}
runs=${QUILLMARK_BENCH_RUNS:-5}
cli_mib=20

"$root/scripts/install-deps" --extra python3 time

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_BUILD_APP=OFF \
      -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target engine_bench make_corpus linesplit quillmark-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== engine_bench (best of 3 repetitions counts)"
"$build/bench/engine_bench" --benchmark_repetitions=3 --benchmark_out="$work/bench.json" \
  --benchmark_out_format=json --benchmark_display_aggregates_only=true

echo "== quillmark-cli and linesplit on a ${cli_mib} MiB page file (best of $runs runs)"
pages="$work/pages.asp"
"$build/bench/make_corpus" "${cli_mib}M" "$pages"

# Best wall time in seconds of `runs` runs of the command, its output thrown away.
best_of() {
  local best="" start end took
  for ((n = 0; n < runs; ++n)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null
    end=$EPOCHREALTIME
    took=$(python3 -c "print($end - $start)")
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(not $took < $best)"; then best=$took; fi
  done
  echo "$best"
}

cli() { SOURCE_DATE_EPOCH=0 "$build/cli/quillmark-cli" < "$pages"; }
cli_seconds=$(best_of cli)
linesplit_seconds=$(best_of "$build/bench/linesplit" "$pages")
SOURCE_DATE_EPOCH=0 /usr/bin/time -v "$build/cli/quillmark-cli" < "$pages" >/dev/null \
  2>"$work/time.txt"
peak_kib=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
input_bytes=$(stat -c %s "$pages")

python3 - "$work/bench.json" "$cli_seconds" "$linesplit_seconds" "$peak_kib" "$input_bytes" <<'EOF'
import json
import sys

bench_file, cli_s, split_s, peak_kib, input_bytes = sys.argv[1:]
cli_s, split_s = float(cli_s), float(split_s)
peak = int(peak_kib) * 1024
input_bytes = int(input_bytes)
mib = 1 << 20

# Best throughput of each benchmark over its repetitions, by "Kind/input".
best = {}
for run in json.load(open(bench_file))["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    key = "/".join(run["name"].split("/")[:2])
    best[key] = max(best.get(key, 0.0), run["bytes_per_second"])

def ns_per_byte(key):
    return 1e9 / best[key]

print()
print("== figures")
for key in sorted(best):
    print(f"  {key:<32} {best[key] / mib:9.1f} MiB/s  {ns_per_byte(key):7.2f} ns/byte")
print(f"  {'quillmark-cli, ' + str(input_bytes // mib) + ' MiB':<32} {cli_s * 1000:9.1f} ms"
      f"  {input_bytes / cli_s / mib:7.1f} MiB/s")
print(f"  {'linesplit, same file':<32} {split_s * 1000:9.1f} ms"
      f"  {input_bytes / split_s / mib:7.1f} MiB/s")
print(f"  {'quillmark-cli peak memory':<32} {peak / mib:9.1f} MiB"
      f"  (input {input_bytes / mib:.1f} MiB)")

# (what, measured, target, True when a measured value at most the target meets it)
rows = []
for size in ("1MB", "64MB"):
    rows.append((f"BeautifyLines time / SplitJoin time, pages {size}",
                 best[f"SplitJoin/pages_{size}"] / best[f"BeautifyLines/pages_{size}"], 3.0))
rows.append(("quillmark-cli / linesplit wall time", cli_s / split_s, 3.0))
for kind in ("StructuredLines", "StructuredLinesHtml"):
    for size in ("1MB", "64MB"):
        rows.append((f"{kind} time / BeautifyLines time, pages {size}",
                     best[f"BeautifyLines/pages_{size}"] / best[f"{kind}/pages_{size}"], 1.5))
for kind in ("BeautifyLines", "BeautifyBytes"):
    rows.append((f"{kind} ns/byte, 64MB / 1MB",
                 ns_per_byte(f"{kind}/pages_64MB") / ns_per_byte(f"{kind}/pages_1MB"), 1.25))
    for size in ("1MB", "64MB"):
        rows.append((f"{kind} ns/byte, line 16MB / pages {size}",
                     ns_per_byte(f"{kind}/line_16MB") / ns_per_byte(f"{kind}/pages_{size}"), 2.0))
rows.append(("quillmark-cli peak / (4 x input + 50 MiB)", peak / (4 * input_bytes + 50 * mib), 1.0))

print()
print("== ratios against the targets")
met = 0
for what, value, target in rows:
    ok = value <= target
    met += ok
    print(f"  {what:<46} {value:7.2f}   target <= {target:<5} {'met' if ok else 'MISSED'}")
print(f"  {met} of {len(rows)} targets met")
EOF
