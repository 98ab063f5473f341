#!/usr/bin/env bash
# Quillmark configured from its sources with Unix Makefiles, the generator distributions'
# build helpers use: without a build type it builds RelWithDebInfo, a build type given stays,
# and the files the packages carry besides the programs (the compressed manual pages and
# history) are made in a fresh build folder.
#   makefiles_test.sh CMAKE QUILLMARK_ROOT WORK_FOLDER BUILD_APP
set -u
cmake=$1 root=$2 work=$3 app=$4
failed=0

fail() {
  echo "FAILED: $*"
  failed=1
}

# row NAME EXPECTED_BUILD_TYPE CMAKE_OPTION...
row() {
  local name=$1 expected=$2
  shift 2
  local build="$work/${expected}"
  rm -rf "$build"
  mkdir -p "$work"
  if ! "$cmake" -S "$root" -B "$build" -G "Unix Makefiles" -DQUILLMARK_DEVELOPER_MODE=OFF \
       -DQUILLMARK_BUILD_APP="$app" "$@" > "$build.log" 2>&1; then
    fail "$name: configuring"
    cat "$build.log"
    return
  fi
  local type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ "$type" = "$expected" ] || fail "$name: the build type is '$type', not $expected"

  local targets=(quillmark_changelog quillmark_cli_man quillmark_lsp_man)
  local made=("$build/changelog.gz:$root/packaging/debian/changelog"
              "$build/cli/quillmark-cli.1.gz:$root/cli/quillmark-cli.1"
              "$build/lsp/quillmark-lsp.1.gz:$root/lsp/quillmark-lsp.1")
  if [ "$app" = ON ]; then
    targets+=(quillmark_man)
    made+=("$build/app/quillmark.1.gz:$root/app/quillmark.1")
  fi
  if ! "$cmake" --build "$build" --target "${targets[@]}" > "$build.build.log" 2>&1; then
    fail "$name: building ${targets[*]}"
    cat "$build.build.log"
    return
  fi
  local pair
  for pair in "${made[@]}"; do
    zcat "${pair%%:*}" 2> /dev/null | cmp -s - "${pair#*:}" ||
      fail "$name: ${pair%%:*} is not ${pair#*:} compressed"
  done
}

row "no build type given" RelWithDebInfo
row "a build type given" Debug -DCMAKE_BUILD_TYPE=Debug

[ "$failed" -eq 0 ] && echo "Unix Makefiles: every row as expected"
exit "$failed"
