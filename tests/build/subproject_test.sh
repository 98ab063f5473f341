#!/usr/bin/env bash
# Quillmark taken in by another project with add_subdirectory: its libraries are there by
# their quillmark:: names, and the tests, the benchmarks and the format check only under
# -DQUILLMARK_DEVELOPER_MODE=ON. Configures subproject/ once per row, without building.
#   subproject_test.sh CMAKE GENERATOR QUILLMARK_ROOT WORK_FOLDER
set -u
cmake=$1 generator=$2 root=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
failed=0

# row NAME EXPECT_DEVELOPER_TARGETS CMAKE_OPTION...
row() {
  local name=$1 expect=$2
  shift 2
  local build="$work/$expect"
  rm -rf "$build"
  mkdir -p "$work"
  if ! "$cmake" -S "$here/subproject" -B "$build" -G "$generator" -DQUILLMARK_ROOT="$root" \
       -DEXPECT_DEVELOPER_TARGETS="$expect" -DQUILLMARK_BUILD_APP=OFF "$@" > "$build.log" 2>&1; then
    echo "FAILED: $name"
    cat "$build.log"
    failed=1
  fi
}

row "a project that takes Quillmark in gets its libraries alone" OFF
row "developer mode brings the tests, the benchmarks and the format check" ON \
  -DQUILLMARK_DEVELOPER_MODE=ON

[ "$failed" -eq 0 ] && echo "Quillmark as a subproject: every row as expected"
exit "$failed"
