#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them, times quillmark-cli against linesplit (the
# cheapest line handling: read(), cut at LF, write with CR LF) on page files of 20 MiB and
# 1 MiB (the one-thread rows both pinned to one core, the three-core rows both under one
# mask of three), --diff against a plain run, 10,000 small files against cat and a
# minimal safe rewrite, times the hostile inputs against ordinary pages per byte, measures
# the memory of eight files of 100 MB to standard output and of 64 MB of bare line breaks
# (LF and CR LF, at default jobs and at one), and prints every figure beside its target: the least and the median of its rounds, of a
# ratio the least and the median of its ratios round by round.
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
# The small files go to /dev/shm when it can be written to (a file system in memory, so
# that the disk's speed is not measured), into the working folder otherwise.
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
cmake --build "$build" -j "$(nproc)" --target engine_bench make_corpus linesplit safe_rewrite \
      quillmark-cli
cli="$build/cli/quillmark-cli"

work=$(mktemp -d)
small_parent=$work
[ -d /dev/shm ] && [ -w /dev/shm ] && small_parent=/dev/shm
small=$(mktemp -d "$small_parent/quillmark-bench.XXXXXX")
trap 'rm -rf "$work" "$small"' EXIT

# One core and three of those this run may use, the last ones (the first are the likeliest
# to be busy with interrupts).
mapfile -t allowed < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)), sep="\n")')
one_core=${allowed[-1]}
three_cores=$(IFS=,; echo "${allowed[*]: -3}")
echo "$one_core" >"$work/one_core.txt"
echo "$three_cores" >"$work/three_cores.txt"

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
# Nothing but line breaks: the most lines a byte can give.
open(f"{work}/breaks_64.asp", "wb").write(b"\n" * (64 << 20))
open(f"{work}/crlf_breaks_64.asp", "wb").write(b"\r\n" * (32 << 20))
EOF

# 10,000 files of about 5 KB, cut from the 1 MiB pages at line starts.
python3 - "$work/pages_1.asp" "$small" <<'EOF'
import sys
pages, folder = sys.argv[1:]
text = open(pages, "rb").read()
pieces, at = [], 0
while at < len(text):
    stop = text.find(b"\n", at + 5000)
    stop = len(text) if stop < 0 else stop + 1
    pieces.append(text[at:stop])
    at = stop
for n in range(10000):
    open(f"{folder}/page_{n:05}.asp", "wb").write(pieces[n % len(pieces)])
EOF
(cd "$small" && printf "$small/%s\n" page_*.asp) >"$work/small_files.txt"

echo "== quillmark-cli beside linesplit, alternating, $runs rounds"
one="taskset -c $one_core"
three="taskset -c $three_cores"
python3 "$root/bench/cli_times.py" "$runs" 600 "$work/pages_20.asp" "$work/pages_1.asp" -- \
  "floor=$build/bench/linesplit /dev/stdin" \
  "floor1=$one $build/bench/linesplit /dev/stdin" \
  "floor3=$three $build/bench/linesplit /dev/stdin" \
  "jobs1=$one $cli --no-banner --jobs 1" \
  "jobs=$cli --no-banner" \
  "jobs3=$three $cli --no-banner" \
  "structured1=$one $cli --no-banner --structured --jobs 1" \
  "structured=$cli --no-banner --structured" \
  "diff/1=$cli --no-banner --diff" \
  "check/1=$cli --structured --html --check" \
  "warn/1=$cli --structured --html --check --warn" >"$work/cli.json"

echo "== 10,000 files of about 5 KB in $small_parent, --jobs 1, $long_runs rounds"
python3 "$root/bench/cli_times.py" "$long_runs" 600 /dev/null -- \
  "cat=cat @$work/small_files.txt" \
  "recursive=$cli --no-banner --jobs 1 -r $small" \
  "rewrite=$build/bench/safe_rewrite @$work/small_files.txt" \
  "in_place=$cli --jobs 1 -i @$work/small_files.txt" >"$work/small.json"

echo "== 64 MB of bare line breaks (LF, CR LF), --structured, default jobs and --jobs 1," \
     "$long_runs rounds"
python3 "$root/bench/cli_times.py" "$long_runs" 600 "$work/breaks_64.asp" \
  "$work/crlf_breaks_64.asp" -- \
  "structured=$cli --no-banner --structured" \
  "structured_1=$cli --no-banner --structured --jobs 1" >"$work/breaks.json"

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
small = load("small.json")["/dev/null"]
breaks = load("breaks.json")
one_core = open(os.path.join(work, "one_core.txt")).read().strip()
three_cores = open(os.path.join(work, "three_cores.txt")).read().strip()

def round_ratios(figures, a, b):
    """The least and the median of a's time over b's, round by round."""
    ratios = [x / y for x, y in zip(figures[a]["times"], figures[b]["times"])]
    return [min(ratios), statistics.median(ratios)]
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
    for name, floor, what in (
            ("floor", "floor", "linesplit (the floor)"),
            ("floor1", "floor1", f"linesplit on core {one_core}"),
            ("floor3", "floor3", f"linesplit on cores {three_cores}"),
            ("jobs1", "floor1", f"--jobs 1 on core {one_core}"),
            ("jobs", "floor", f"default jobs ({len(os.sched_getaffinity(0))})"),
            ("jobs3", "floor3", f"default jobs on cores {three_cores}"),
            ("structured1", "floor1", f"--structured --jobs 1 on core {one_core}"),
            ("structured", "floor", "--structured, default jobs"),
            ("diff", "floor", "--diff, default jobs")):
        figure = cli[page][name]
        least, median = round_ratios(cli[page], name, floor)
        print(f"    {what:<38} {figure['min'] * 1000:8.1f} {figure['median'] * 1000:8.1f} ms"
              f"  {size / figure['min'] / mib:7.1f} MiB/s  peak {figure['peak'] / mib:6.1f} MiB"
              f"  {least:5.2f} {median:5.2f} x its floor")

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

print("  10,000 files of about 5 KB, --jobs 1:")
for name, what in (("cat", "cat"), ("recursive", "-r to standard output"),
                   ("rewrite", "minimal safe rewrite"), ("in_place", "-i")):
    figure = small[name]
    print(f"    {what:<30} {figure['min'] * 1000:8.1f} {figure['median'] * 1000:8.1f} ms")
breaks_rows = []  # (what, peak / bound)
for name, kind in (("breaks_64.asp", "LF"), ("crlf_breaks_64.asp", "CR LF")):
    breaks_size = os.path.getsize(path(name))
    for command, jobs in (("structured", "default jobs"), ("structured_1", "--jobs 1")):
        breaks_figure = breaks[path(name)][command]
        print(f"  64 MB of bare {kind} breaks, --structured, {jobs}:"
              f" {breaks_figure['min'] * 1000:8.1f} {breaks_figure['median'] * 1000:8.1f} ms"
              f"  peak {breaks_figure['peak'] / mib:7.1f} MiB")
        # Every row is of --structured.
        breaks_rows.append((f"64 MB {kind} breaks, {jobs}: peak / (2 x input + 50 MiB)",
                            breaks_figure["peak"] / (2 * breaks_size + 50 * mib)))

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
        return round_ratios(figures, a, b)
    rows.append((f"--jobs 1 / floor, both on one core, {label}", *ratio("jobs1", "floor1"), 2.0))
    rows.append((f"default jobs / floor, {label}", *ratio("jobs", "floor"), 0.70))
    rows.append((f"default jobs / floor, both on 3 cores, {label}", *ratio("jobs3", "floor3"),
                 1.2))
    rows.append((f"--structured / classic, --jobs 1, {label}", *ratio("structured1", "jobs1"), 1.1))
    rows.append((f"--structured / classic, default jobs, {label}",
                 *ratio("structured", "jobs"), 1.1))
    rows.append((f"--diff --no-banner / plain run, default jobs, {label}", *ratio("diff", "jobs"),
                 1.5))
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
for what, peak in breaks_rows:
    rows.append((what, peak, peak, 1.0))
rows.append(("10,000 x 5 KB, -r --jobs 1 / cat", *round_ratios(small, "recursive", "cat"), 1.6))
rows.append(("10,000 x 5 KB, -i --jobs 1 / minimal safe rewrite",
             *round_ratios(small, "in_place", "rewrite"), 2.0))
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
