#!/usr/bin/env bash
# Quillmark taken in by another project with add_subdirectory: its libraries are there by
# their quillmark:: names; the tests, the benchmarks and the format check only under
# -DQUILLMARK_DEVELOPER_MODE=ON; no packages (CPack), no install rules and no programs in the
# ALL target unless -DQUILLMARK_INSTALL=ON asks for the install rules and the programs.
# Configures subproject/ once per row, without building.
#   subproject_test.sh CMAKE GENERATOR QUILLMARK_ROOT WORK_FOLDER
set -u
cmake=$1 generator=$2 root=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
failed=0
rows=0

fail() {
  echo "FAILED: $*"
  failed=1
}

# row NAME DEVELOPER_TARGETS INSTALL_RULES CMAKE_OPTION...
row() {
  local name=$1 developer=$2 install=$3
  shift 3
  rows=$((rows + 1))
  local build="$work/$rows" prefix="$work/$rows.installed"
  rm -rf "$build" "$prefix"
  mkdir -p "$work"
  if ! "$cmake" -S "$here/subproject" -B "$build" -G "$generator" -DQUILLMARK_ROOT="$root" \
       -DEXPECT_DEVELOPER_TARGETS="$developer" -DEXPECT_PROGRAMS="$install" \
       -DQUILLMARK_BUILD_APP=OFF "$@" > "$build.log" 2>&1; then
    fail "$name"
    cat "$build.log"
    return
  fi
  [ -e "$build/CPackConfig.cmake" ] && fail "$name: the packages came along"
  if [ "$install" = ON ]; then
    grep -q 'quillmark-cli' "$build/quillmark/cli/cmake_install.cmake" ||
      fail "$name: no install rule for quillmark-cli"
  else
    # Nothing to build for an install that installs nothing.
    if ! "$cmake" --install "$build" --prefix "$prefix" > "$build.install.log" 2>&1; then
      fail "$name: cmake --install"
      cat "$build.install.log"
    elif [ -n "$(find "$prefix" -type f 2> /dev/null)" ]; then
      fail "$name: installed $(find "$prefix" -type f)"
    fi
  fi
}

row "a project that takes Quillmark in gets its libraries alone" OFF OFF
row "developer mode brings the tests, the benchmarks and the format check" ON OFF \
  -DQUILLMARK_DEVELOPER_MODE=ON
row "QUILLMARK_INSTALL brings the install rules and the programs" OFF ON -DQUILLMARK_INSTALL=ON

[ "$failed" -eq 0 ] && echo "Quillmark as a subproject: every row as expected"
exit "$failed"
