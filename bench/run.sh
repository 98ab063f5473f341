#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them, times quillmark-cli against linesplit (the
# cheapest line handling: read(), cut at LF, write with CR LF) on page files of 20 MiB and
# 1 MiB, times the hostile inputs against ordinary pages per byte, measures the memory of
# eight files of 100 MB to standard output, and prints every figure (the least and the
# median of its rounds) beside its target.
#
#   bench/run.sh [FOLDER]        page files made of the real pages below FOLDER (only those
#                                whose levels end where they began, repeated); without it,
#                                of generated pages. About four minutes on an idle machine.
#   QUILLMARK_BENCH_BUILD=DIR    build folder (default: build/bench)
#   QUILLMARK_BENCH_RUNS=N       rounds of the command-line timings on 20 MiB and 1 MiB
#                                (default 30); the 64 MB and 8 x 100 MB rows take a fifth,
#                                at least 3
#   QUILLMARK_BENCH_TIMEOUT=S    seconds after which a run of a hostile input is stopped and
#                                its row says "timed out" (default 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMARK_BENCH_BUILD:-$root/build/bench}
runs=${QUILLMARK_BENCH_RUNS:-30}
long_runs=$((runs / 5 > 3 ? runs / 5 : 3))
timeout=${QUILLMARK_BENCH_TIMEOUT:-20}
folder=${1:-}

"$root/scripts/install-deps" --extra python3 time

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_BUILD_APP=OFF \
      -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target engine_bench make_corpus linesplit quillmark-cli
cli="$build/cli/quillmark-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== machine: $(nproc) cores; load at the start: $(uptime)"
echo "$(uptime)" >"$work/load_start.txt"

echo "== engine_bench, the engine in memory on one thread (7 repetitions)"
"$build/bench/engine_bench" --benchmark_repetitions=7 --benchmark_out="$work/bench.json" \
  --benchmark_out_format=json --benchmark_display_aggregates_only=true \
  --benchmark_filter='^(SplitJoin|BeautifyLines|BeautifyStaged|TextRun|StructuredLines)[A-Za-z]*/pages_'

# Ordinary pages at every size the rows need, from one pass over the folder.
if [ -n "$folder" ]; then
  python3 "$root/bench/real_pages.py" "$folder" "$cli" \
    $((20 << 20)) "$work/pages_20.asp" $((1 << 20)) "$work/pages_1.asp" \
    $((64 << 20)) "$work/pages_64.asp" 100000000 "$work/pages_100.asp"
else
  for size in 20M:20 1M:1 64M:64 100000000:100; do
    "$build/bench/make_corpus" "${size%%:*}" "$work/pages_${size##*:}.asp"
  done
fi

# The hostile inputs: the same pages with lone CR breaks, and a line with a "%" before any
# "<%", repeated with CR breaks.
python3 - "$work" <<'EOF'
import sys
work = sys.argv[1]
for mib in (1, 64):
    pages = open(f"{work}/pages_{mib}.asp", "rb").read()
    cr_only = pages.replace(b"\r\n", b"\r").replace(b"\n", b"\r")
    open(f"{work}/cr_only_{mib}.asp", "wb").write(cr_only)
    line = b'<td width="50%">x</td>\r'
    open(f"{work}/percent_{mib}.asp", "wb").write(line * ((mib << 20) // len(line)))
EOF

echo "== quillmark-cli beside linesplit, alternating, $runs rounds"
python3 "$root/bench/cli_times.py" "$runs" 600 "$work/pages_20.asp" "$work/pages_1.asp" -- \
  "floor=$build/bench/linesplit /dev/stdin" \
  "jobs1=$cli --no-banner --jobs 1" \
  "jobs=$cli --no-banner" \
  "structured1=$cli --no-banner --structured --jobs 1" \
  "structured=$cli --no-banner --structured" \
  "check=$cli --structured --html --check" \
  "warn=$cli --structured --html --check --warn" >"$work/cli.json"

echo "== hostile inputs beside ordinary pages, --jobs 1, $runs rounds at 1 MB, $long_runs at 64 MB," \
     "stopped after $timeout s"
hostile_commands=("classic=$cli --no-banner --jobs 1"
                  "structured=$cli --no-banner --structured --jobs 1")
python3 "$root/bench/cli_times.py" "$runs" "$timeout" \
  "$work/pages_1.asp" "$work/cr_only_1.asp" "$work/percent_1.asp" -- \
  "${hostile_commands[@]}" >"$work/hostile_1.json"
python3 "$root/bench/cli_times.py" "$long_runs" "$timeout" \
  "$work/pages_64.asp" "$work/cr_only_64.asp" "$work/percent_64.asp" -- \
  "${hostile_commands[@]}" >"$work/hostile_64.json"

echo "== 8 files of 100 MB to standard output, $long_runs rounds"
many=()
for i in 1 2 3 4 5 6 7 8; do
  ln -s "$work/pages_100.asp" "$work/many_$i.asp"
  many+=("$work/many_$i.asp")
done
python3 "$root/bench/cli_times.py" "$long_runs" 600 /dev/null -- \
  "jobs8=$cli --no-banner --jobs 8 ${many[*]}" \
  "jobs1=$cli --no-banner --jobs 1 ${many[*]}" \
  "one_jobs8=$cli --no-banner --jobs 8 ${many[0]}" >"$work/many.json"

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

echo "$(uptime)" >"$work/load_end.txt"

python3 - "$work" "${folder:+real pages}" <<'EOF'
import json
import os
import statistics
import sys

work, real = sys.argv[1:]
mib = 1 << 20
pages = "real pages" if real else "generated pages"

def load(name):
    return json.load(open(os.path.join(work, name)))

# Per benchmark: the least and the median time per byte of its repetitions.
ns = {}
for run in load("bench.json")["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    key = "/".join(run["name"].split("/")[:2])
    ns.setdefault(key, []).append(1e9 / run["bytes_per_second"])
def ns_per_byte(key, how=min):
    return how(ns[key])

cli = load("cli.json")
hostile = {**load("hostile_1.json"), **load("hostile_64.json")}
many = load("many.json")["/dev/null"]
def path(name):
    return os.path.join(work, name)

print()
print("== figures (least and median of the rounds)")
for key in sorted(ns):
    print(f"  {key:<34} {ns_per_byte(key):7.2f} {ns_per_byte(key, statistics.median):7.2f} ns/byte")
for page in (path("pages_20.asp"), path("pages_1.asp")):
    size = os.path.getsize(page)
    print(f"  quillmark-cli on {size / mib:.1f} MiB of {pages}:")
    for name, what in (("floor", "linesplit (the floor)"), ("jobs1", "--jobs 1"),
                       ("jobs", f"default jobs ({os.cpu_count()})"),
                       ("structured1", "--structured --jobs 1"),
                       ("structured", "--structured, default jobs")):
        figure = cli[page][name]
        floor = cli[page]["floor"]
        print(f"    {what:<30} {figure['min'] * 1000:8.1f} {figure['median'] * 1000:8.1f} ms"
              f"  {size / figure['min'] / mib:7.1f} MiB/s  peak {figure['peak'] / mib:6.1f} MiB"
              f"  {figure['min'] / floor['min']:5.2f} {figure['median'] / floor['median']:5.2f}"
              " x floor")

def per_byte(name, rules, how):
    figure = hostile[path(name)][rules]
    if figure["timed_out"]:
        return None
    return figure[how] / os.path.getsize(path(name))

print("  hostile inputs, --jobs 1, time per byte against ordinary pages of the same size:")
hostile_rows = []
for stem, what in (("cr_only", "lone CR breaks"), ("percent", '"%" before "<%", CR breaks')):
    for rules in ("structured", "classic"):
        for size in (1, 64):
            name, ordinary = f"{stem}_{size}.asp", f"pages_{size}.asp"
            label = f"{what}, {rules}, {size} MB"
            ratios = []
            for how in ("min", "median"):
                mine, theirs = per_byte(name, rules, how), per_byte(ordinary, rules, how)
                ratios.append(None if mine is None or theirs is None else mine / theirs)
            figure = hostile[path(name)][rules]
            if ratios[0] is None:
                print(f"    {label:<44} timed out (a run took more than its limit)")
            else:
                print(f"    {label:<44} {figure['min'] * 1000:9.1f} {figure['median'] * 1000:9.1f} ms"
                      f"  {ratios[0]:6.2f} {ratios[1]:6.2f} x ordinary per byte")
            hostile_rows.append((label, *ratios))

print("  8 files of 100 MB to standard output:")
largest = os.path.getsize(path("pages_100.asp"))
for name, what in (("jobs8", "--jobs 8, 8 files"), ("jobs1", "--jobs 1, 8 files"),
                   ("one_jobs8", "--jobs 8, one file")):
    figure = many[name]
    print(f"    {what:<30} {figure['min']:7.2f} {figure['median']:7.2f} s"
          f"  peak {figure['peak'] / mib:7.1f} MiB")

endless = [line.split() for line in open(path("endless.txt"))]
for jobs, written, status in endless:
    print(f"  If a Then page, jobs {jobs:<7}: {int(written) / mib:9.1f} MiB written in 5 s,"
          f" exit status {status} (124: still writing when stopped)")

rows = []  # (what, measured by the least, by the median, target); at most the target meets it
for page in (path("pages_20.asp"), path("pages_1.asp")):
    size = os.path.getsize(page)
    figures = cli[page]
    label = f"{size / mib:.0f} MiB"
    def ratio(a, b):
        return [figures[a][how] / figures[b][how] for how in ("min", "median")]
    rows.append((f"--jobs 1 / floor, {label}", *ratio("jobs1", "floor"), 2.0))
    rows.append((f"default jobs / floor, {label}", *ratio("jobs", "floor"), 0.75))
    rows.append((f"--structured / classic, --jobs 1, {label}", *ratio("structured1", "jobs1"), 1.1))
    rows.append((f"--structured / classic, default jobs, {label}",
                 *ratio("structured", "jobs"), 1.2))
    # The warnings come from the run's own scan: they cost little beside it.
    rows.append((f"--structured --check --warn / without --warn, {label}",
                 *ratio("warn", "check"), 1.1))
    for name in ("jobs1", "jobs", "structured"):
        peak = figures[name]["peak"] / (2 * size + 50 * mib)
        rows.append((f"peak {name} / (2 x input + 50 MiB), {label}", peak, peak, 1.0))
for kind in ("StructuredLines", "StructuredLinesHtml"):
    for size in ("1MB", "64MB"):
        rows.append((f"{kind} time / BeautifyLines time, pages {size}",
                     *[ns_per_byte(f"{kind}/pages_{size}", how) /
                       ns_per_byte(f"BeautifyLines/pages_{size}", how)
                       for how in (min, statistics.median)], 1.5))
for kind in ("TextRun", "TextRunStructured", "BeautifyLines"):
    rows.append((f"{kind} ns/byte, 64MB / 1MB",
                 *[ns_per_byte(f"{kind}/pages_64MB", how) / ns_per_byte(f"{kind}/pages_1MB", how)
                   for how in (min, statistics.median)], 1.25))
rows.append(("TextRun time / SplitJoin time, pages 64MB",
             *[ns_per_byte("TextRun/pages_64MB", how) / ns_per_byte("SplitJoin/pages_64MB", how)
               for how in (min, statistics.median)], 3.0))
for label, least, median in hostile_rows:
    rows.append((f"{label} / ordinary per byte", least, median, 1.25))
bound = 2 * largest + 50 * mib + 64 * mib
peak = many["jobs8"]["peak"] / bound
rows.append(("8 x 100 MB, --jobs 8: peak / (2 x file + 50 + 64 MiB)", peak, peak, 1.0))
for jobs, written, status in endless:
    stopped = 0.0 if status == "124" and int(written) > 100 * mib else 1.0
    rows.append((f"If a Then, jobs {jobs}: stopped while writing (0 = yes)", stopped, stopped, 0.0))

print()
print("== ratios against the targets (by the least round, and by the median)")
met = 0
for what, least, median, target in rows:
    if least is None:
        print(f"  {what:<62} timed out   target <= {target:<5} MISSED")
        continue
    ok = least <= target
    met += ok
    print(f"  {what:<62} {least:7.2f} {median:7.2f}   target <= {target:<5}"
          f" {'met' if ok else 'MISSED'}")
print(f"  {met} of {len(rows)} targets met")
print()
print(f"  load at the start: {open(path('load_start.txt')).read().strip()}")
print(f"  load at the end:   {open(path('load_end.txt')).read().strip()}")
EOF
