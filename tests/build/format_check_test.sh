#!/usr/bin/env bash
# The format check on a small git repository of its own: it fails on a tracked source that is
# not formatted and names it, leaves untracked files alone, and passes once "fix" has
# formatted the sources in place.
#   format_check_test.sh CMAKE GIT CLANG_FORMAT RUN_CLANG_FORMAT_SCRIPT CLANG_FORMAT_STYLE
set -u
cmake=$1 git=$2 clang_format=$3 script=$4 style=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

repo="$work/repo"
mkdir -p "$repo/engine"
cp "$style" "$repo/.clang-format"
printf 'int  Twice(int x) {return 2*x;}\n' > "$repo/engine/twice.cpp"
printf '#pragma once\n\nint Twice(int x);\n' > "$repo/engine/twice.h"
printf 'int  untracked ;\n' > "$repo/engine/scratch.cpp"
"$git" -C "$repo" init -q
"$git" -C "$repo" add .clang-format engine/twice.cpp engine/twice.h

# run MODE: the script's exit status, its output in $work/out
run() {
  "$cmake" -D GIT="$git" -D CLANG_FORMAT="$clang_format" -D ROOT="$repo" -D MODE="$1" \
    -P "$script" > "$work/out" 2>&1
}
expect() {
  local name=$1 condition=$2
  if ! eval "$condition"; then
    echo "FAILED: $name"
    cat "$work/out"
    failed=1
  fi
}

run check
status=$?
expect "check fails on a tracked file that is not formatted" '[ "$status" -ne 0 ]'
expect "check names it" 'grep -q "engine/twice.cpp:1:.*code should be clang-formatted" "$work/out"'
expect "check says nothing of the formatted header" '! grep -q "twice.h" "$work/out"'
expect "check says nothing of an untracked file" '! grep -q "scratch.cpp" "$work/out"'

run fix
expect "fix formats in place" \
  '[ "$(cat "$repo/engine/twice.cpp")" = "int Twice(int x) { return 2 * x; }" ]'
expect "fix leaves an untracked file" '[ "$(cat "$repo/engine/scratch.cpp")" = "int  untracked ;" ]'

run check
status=$?
expect "check passes after fix" '[ "$status" -eq 0 ] && grep -q "check): 2 files" "$work/out"'

[ "$failed" -eq 0 ] && echo "format check: every case as expected"
exit "$failed"
