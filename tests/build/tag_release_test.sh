#!/usr/bin/env bash
# scripts/tag-release in throwaway clones of this checkout: it tags vVERSION, annotated, when
# cmake/version.cmake, the changelog and the metainfo agree and everything is committed, and
# refuses (no tag) otherwise.
#   tag_release_test.sh REPOSITORY
set -u
repository=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_ALLOW_PROTOCOL=file
export GIT_AUTHOR_NAME=Release GIT_AUTHOR_EMAIL=release@example.invalid
export GIT_COMMITTER_NAME=Release GIT_COMMITTER_EMAIL=release@example.invalid
version=$(sed -nE 's/^set\(QUILLMARK_VERSION ([0-9.]+)\)$/\1/p' "$repository/cmake/version.cmake")
failed=0
rows=0

fail() {
  echo "FAILED: $*"
  cat "$work/out"
  failed=1
}

# row NAME EXPECTED(tag|refuse) COMMIT(yes|no) SED_SCRIPT FILE: a clone, FILE edited by
# SED_SCRIPT (and committed or not), then scripts/tag-release.
row() {
  local name=$1 expected=$2 commit=$3 script=$4 file=$5
  rows=$((rows + 1))
  local clone="$work/$rows"
  git clone -q --no-tags "$repository" "$clone" > "$work/out" 2>&1 || { fail "$name: clone"; return; }
  if [ -n "$script" ]; then
    sed -i "$script" "$clone/$file"
    [ "$commit" = yes ] && git -C "$clone" commit -qam "$name"
  fi
  local status=0
  "$clone/scripts/tag-release" > "$work/out" 2>&1 || status=$?
  local type
  type=$(git -C "$clone" cat-file -t "refs/tags/v$version" 2> /dev/null)
  if [ "$expected" = tag ]; then
    [ "$status" -eq 0 ] && [ "$type" = tag ] || fail "$name: exit $status, tag object '$type'"
  else
    [ "$status" -ne 0 ] && [ -z "$(git -C "$clone" tag)" ] ||
      fail "$name: exit $status, tags '$(git -C "$clone" tag)'"
  fi
}

row "all agree: an annotated tag" tag no "" ""
row "the changelog names another version" refuse yes \
  "1s/($version)/($version.1)/" packaging/debian/changelog
row "the metainfo names another release" refuse yes \
  "s/<release version=\"$version\"/<release version=\"0.9\"/" \
  app/example.orven.Quillmark.metainfo.xml
row "a change not committed" refuse no "1s/^/ /" README.md

[ "$failed" -eq 0 ] && echo "tag-release: every row as expected"
exit "$failed"
