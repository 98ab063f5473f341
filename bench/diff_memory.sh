#!/usr/bin/env bash
# quillmark-cli --diff on texts of 1, 10 and 100 MB of ten-byte lines, every one of them
# changed (the shortest lines cost a diff the most): prints each run's peak memory as a
# multiple of its input beside what the command line reserves for such a job before it
# starts (the text, as much again for the engine, and kDiffMemoryFactor of commands/batch.h).
#
#   bench/diff_memory.sh                 builds a Release quillmark-cli in build/bench
#   QUILLMARK_CLI=PATH                   use this program instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${QUILLMARK_CLI:-}
if [ -z "$cli" ]; then
  build=${QUILLMARK_BENCH_BUILD:-$root/build/bench}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_BUILD_APP=OFF \
        -DQUILLMARK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target quillmark-cli >/dev/null
  cli=$build/cli/quillmark-cli
fi
factor=$(sed -n 's/.*kDiffMemoryFactor = \([0-9]*\);.*/\1/p' "$root/commands/batch.h")
reserved=$((2 + factor))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for mb in 1 10 100; do
  page="$work/page$mb.asp"
  awk -v bytes=$((mb * 1000000)) 'BEGIN {
    printf "<%%\r\nIf a Then\r\n"; size = 14
    for (i = 0; size < bytes; i++) { line = sprintf("x = %d\r\n", i); printf "%s", line; size += length(line) }
    printf "End If\r\n%%>\r\n" }' > "$page"
  size=$(stat -c %s "$page")
  status=0
  /usr/bin/time -q -f %M -o "$work/peak" "$cli" --diff -j 1 "$page" > /dev/null || status=$?
  [ "$status" -le 1 ] || { echo "quillmark-cli --diff failed on $mb MB" >&2; exit 1; }
  peak_kb=$(tail -n 1 "$work/peak")
  awk -v mb="$mb" -v kb="$peak_kb" -v size="$size" -v reserved="$reserved" 'BEGIN {
    printf "%3d MB: peak %7.1f MB = %5.1f x the input; reserved %d x\n",
           mb, kb * 1024 / 1e6, kb * 1024 / size, reserved }'
done
