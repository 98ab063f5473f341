#!/usr/bin/env bash
# quillmark-cli on single lines of 100 MB: script text, a quote left open at the front (every
# blank behind it survives), nothing but blanks, nothing but word marks (halved), and nothing
# but expression openers (each one grows by four bytes). Prints the time and the peak memory
# of each run and checks its exit code and the size of its result.
#
#   bench/hostile_long_line.sh              builds a Release quillmark-cli in build/bench
#   QUILLMARK_CLI=PATH                      use this program instead
#   QUILLMARK_LONG_LINE_MB=N                line length in MB (default 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mb=${QUILLMARK_LONG_LINE_MB:-100}
bytes=$((mb * 1000 * 1000))
cli=${QUILLMARK_CLI:-}
if [ -z "$cli" ]; then
  build=${QUILLMARK_BENCH_BUILD:-$root/build/bench}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_BUILD_APP=OFF \
        -DQUILLMARK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target quillmark-cli >/dev/null
  cli=$build/cli/quillmark-cli
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_line NAME PIECE [HEAD]: HEAD, then PIECE repeated to $bytes bytes, then a line feed.
make_line() {
  python3 - "$work/$1" "$2" "${3:-}" "$bytes" <<'EOF'
import os, sys
path, piece, head, size = sys.argv[1], os.fsencode(sys.argv[2]), os.fsencode(sys.argv[3]), int(sys.argv[4])
body = head + piece * ((size - len(head)) // len(piece) + 1)
with open(path, 'wb') as f:
    f.write(body[:size] + b'\n')
EOF
}

make_line script 'If a Then x = y & z : endif '
make_line open_quote 'a  b   endif ' '"'
make_line blanks ' '
make_line marks $'\xb3'
make_line openers '<%='

printf '%-12s %10s %12s %14s\n' input seconds "peak MiB" "result bytes"
for name in script open_quote blanks marks openers; do
  if ! /usr/bin/time -f '%e %M' -o "$work/time" "$cli" --no-banner < "$work/$name" > "$work/out"; then
    echo "$name: quillmark-cli failed" >&2
    exit 1
  fi
  read -r seconds kib < "$work/time"
  size=$(stat -c %s "$work/out")
  printf '%-12s %10s %12d %14d\n' "$name" "$seconds" $((kib / 1024)) "$size"
  case $name in
    blanks) expected=3 ;;                       # one blank, then CR LF
    marks) expected=$((bytes / 2 + 2)) ;;       # halved
    openers) expected=$((bytes + 2)) ;;         # guarded, then restored to the same bytes
    *) expected=0 ;;
  esac
  if [ "$expected" -ne 0 ] && [ "$size" -ne "$expected" ]; then
    echo "$name: $size bytes, expected $expected" >&2
    exit 1
  fi
done
