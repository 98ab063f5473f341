#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them, times quillmark-cli against linesplit (the
# cheapest line handling: read(), cut at LF, write with CR LF) on page files of 20 MiB and
# 1 MiB, and prints every figure beside its target.
#
#   bench/run.sh [FOLDER]        page files made of the real pages below FOLDER (only those
#                                whose levels end where they began, repeated); without it,
#                                of generated pages. About three minutes.
#   QUILLMARK_BENCH_BUILD=DIR    build folder (default: build/bench)
#   QUILLMARK_BENCH_RUNS=N       rounds of the command-line timings, the best counts (default 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMARK_BENCH_BUILD:-$root/build/bench}
runs=${QUILLMARK_BENCH_RUNS:-7}
folder=${1:-}

"$root/scripts/install-deps" --extra python3 time

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_BUILD_APP=OFF \
      -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target engine_bench make_corpus linesplit quillmark-cli
cli="$build/cli/quillmark-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== engine_bench, the engine in memory on one thread (best of 3 repetitions counts)"
"$build/bench/engine_bench" --benchmark_repetitions=3 --benchmark_out="$work/bench.json" \
  --benchmark_out_format=json --benchmark_display_aggregates_only=true \
  --benchmark_filter='SplitJoin|BeautifyLines|BeautifyStaged|TextRun|StructuredLines'

for mib in 20 1; do
  if [ -n "$folder" ]; then
    python3 "$root/bench/real_pages.py" "$folder" "$cli" $((mib << 20)) "$work/pages_${mib}.asp"
  else
    "$build/bench/make_corpus" "${mib}M" "$work/pages_${mib}.asp"
  fi
done

echo "== quillmark-cli beside linesplit, alternating, best of $runs rounds"
python3 "$root/bench/cli_times.py" "$runs" "$work/pages_20.asp" "$work/pages_1.asp" -- \
  "floor=$build/bench/linesplit /dev/stdin" \
  "jobs1=$cli --no-banner --jobs 1" \
  "jobs=$cli --no-banner" \
  "structured1=$cli --no-banner --structured --jobs 1" \
  "structured=$cli --no-banner --structured" >"$work/cli.json"

# A page whose result by the rules is about 10^12 bytes: it must be written, not held.
echo "== 10^6 lines of If a Then under ulimit -v 500000, stopped after 5 s"
python3 -c "import sys; sys.stdout.write('If a Then\r\n' * 1000000)" >"$work/if_a_then.asp"
: >"$work/endless.txt"
for jobs in 1 default; do
  jobs_option=()
  [ "$jobs" = default ] || jobs_option=(--jobs "$jobs")
  written=$( (ulimit -v 500000
              timeout 5 "$cli" --no-banner "${jobs_option[@]}" <"$work/if_a_then.asp"
              echo $? >"$work/status") | wc -c)
  echo "$jobs $written $(cat "$work/status")" >>"$work/endless.txt"
done

python3 - "$work/bench.json" "$work/cli.json" "$work/pages_20.asp" "$work/pages_1.asp" \
  "$work/endless.txt" "${folder:+real pages}" <<'EOF'
import json
import os
import sys

bench_file, cli_file, page20, page1, endless_file, real = sys.argv[1:]
mib = 1 << 20
pages = "real pages" if real else "generated pages"

best = {}
for run in json.load(open(bench_file))["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    key = "/".join(run["name"].split("/")[:2])
    best[key] = max(best.get(key, 0.0), run["bytes_per_second"])

def ns_per_byte(key):
    return 1e9 / best[key]

cli = json.load(open(cli_file))
print()
print("== figures")
for key in sorted(best):
    print(f"  {key:<34} {best[key] / mib:9.1f} MiB/s  {ns_per_byte(key):7.2f} ns/byte")
for page in (page20, page1):
    size = os.path.getsize(page)
    print(f"  quillmark-cli on {size / mib:.1f} MiB of {pages}:")
    for name, what in (("floor", "linesplit (the floor)"), ("jobs1", "--jobs 1"),
                       ("jobs", f"default jobs ({os.cpu_count()})"),
                       ("structured1", "--structured --jobs 1"),
                       ("structured", "--structured, default jobs")):
        figure = cli[page][name]
        print(f"    {what:<30} {figure['seconds'] * 1000:8.1f} ms"
              f"  {size / figure['seconds'] / mib:7.1f} MiB/s  peak {figure['peak'] / mib:6.1f} MiB"
              f"  {figure['seconds'] / cli[page]['floor']['seconds']:5.2f} x floor")
endless = [line.split() for line in open(endless_file)]
for jobs, written, status in endless:
    print(f"  If a Then page, jobs {jobs:<7}: {int(written) / mib:9.1f} MiB written in 5 s,"
          f" exit status {status} (124: still writing when stopped)")

rows = []  # (what, measured, target); a value at most the target meets it
for page in (page20, page1):
    size = os.path.getsize(page)
    times = {name: cli[page][name]["seconds"] for name in cli[page]}
    label = f"{size / mib:.0f} MiB"
    rows.append((f"--jobs 1 / floor, {label}", times["jobs1"] / times["floor"], 1.5))
    rows.append((f"default jobs / floor, {label}", times["jobs"] / times["floor"], 0.75))
    rows.append((f"--structured / classic, --jobs 1, {label}",
                 times["structured1"] / times["jobs1"], 1.5))
    rows.append((f"--structured / classic, default jobs, {label}",
                 times["structured"] / times["jobs"], 1.5))
    for name in ("jobs1", "jobs", "structured"):
        rows.append((f"peak {name} / (2 x input + 50 MiB), {label}",
                     cli[page][name]["peak"] / (2 * size + 50 * mib), 1.0))
for kind in ("StructuredLines", "StructuredLinesHtml"):
    for size in ("1MB", "64MB"):
        rows.append((f"{kind} time / BeautifyLines time, pages {size}",
                     best[f"BeautifyLines/pages_{size}"] / best[f"{kind}/pages_{size}"], 1.5))
for kind in ("TextRun", "TextRunStructured", "BeautifyLines"):
    rows.append((f"{kind} ns/byte, 64MB / 1MB",
                 ns_per_byte(f"{kind}/pages_64MB") / ns_per_byte(f"{kind}/pages_1MB"), 1.25))
rows.append(("TextRun time / SplitJoin time, pages 64MB",
             best["SplitJoin/pages_64MB"] / best["TextRun/pages_64MB"], 3.0))
for jobs, written, status in endless:
    rows.append((f"If a Then, jobs {jobs}: stopped while writing (0 = yes)",
                 0.0 if status == "124" and int(written) > 100 * mib else 1.0, 0.0))

print()
print("== ratios against the targets")
met = 0
for what, value, target in rows:
    ok = value <= target
    met += ok
    print(f"  {what:<52} {value:7.2f}   target <= {target:<5} {'met' if ok else 'MISSED'}")
print(f"  {met} of {len(rows)} targets met")
EOF
