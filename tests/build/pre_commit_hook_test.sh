#!/usr/bin/env bash
# The pre-commit hooks of .pre-commit-hooks.yaml, run by pre-commit itself (try-repo, offline:
# git may fetch from local folders only) in a throwaway git repository with a mis-indented
# page: the check fails and changes nothing; the in-place hook fails, having re-indented the
# page and nothing else; once the page is staged again both pass. Then the README's own
# configuration, its address pointed at a clone of this checkout tagged as scripts/tag-release
# tags a release: pre-commit finds the rev it names and its hook passes.
#   pre_commit_hook_test.sh PRE_COMMIT QUILLMARK_CLI REPOSITORY
set -u
pre_commit=$1 cli=$2 repository=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  cat "$work/out"
  failed=1
}

export PATH="$(dirname "$cli"):$PATH" PRE_COMMIT_HOME="$work/cache" GIT_ALLOW_PROTOCOL=file
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
repo="$work/site"
mkdir -p "$repo"
cd "$repo" || exit 1
git init -q
printf '<%%\nIf a Then\nb = 1\nEnd If\n%%>\n' > page.asp
printf '<HTML>\n<BODY>\n<%%\nIf a Then\nb = 1\nEnd If\n%%>\n</BODY>\n</HTML>\n' > OLD.HTM
printf 'If a Then\nb = 1\nEnd If\n' > notes.txt
cp notes.txt "$work/notes.before"
git add page.asp OLD.HTM notes.txt

# hook ID: pre-commit runs the hook on the staged files; its exit status, output in $work/out
hook() {
  "$pre_commit" try-repo "$repository" "$1" > "$work/out" 2>&1
}
bytes_of() { od -An -c "$1" | tr -s ' \n' ' '; }

expected_page=$(printf '<%%\nIf a Then\n  b = 1\nEnd If\n%%>\n' | od -An -c | tr -s ' \n' ' ')
before=$(bytes_of page.asp)

hook quillmark-check
status=$?
[ "$status" -eq 1 ] || fail "the check on a mis-indented page: exit $status, expected 1"
grep -q 'page.asp would change' "$work/out" || fail "the check does not name page.asp"
[ "$(bytes_of page.asp)" = "$before" ] || fail "the check changed page.asp"

hook quillmark
status=$?
[ "$status" -eq 1 ] || fail "the first in-place run: exit $status, expected 1 (files changed)"
grep -q 'files were modified by this hook' "$work/out" || fail "pre-commit saw no file change"
[ "$(bytes_of page.asp)" = "$expected_page" ] || fail "page.asp: $(bytes_of page.asp)"
cmp -s notes.txt "$work/notes.before" || fail "a file of another kind was changed"
git diff --quiet -- OLD.HTM && fail "OLD.HTM (capital extension) was not re-indented"

git add page.asp OLD.HTM
hook quillmark
status=$?
[ "$status" -eq 0 ] || fail "the second in-place run: exit $status, expected 0"
git diff --quiet || fail "the second in-place run changed a file"
hook quillmark-check
status=$?
[ "$status" -eq 0 ] || fail "the check on the re-indented pages: exit $status, expected 0"

# Without the repository's own tags, so that the release is tagged here even once it is there.
release="$work/quillmark"
export GIT_COMMITTER_NAME=Release GIT_COMMITTER_EMAIL=release@example.invalid
if git clone -q --no-tags "$repository" "$release" > "$work/out" 2>&1 &&
   "$release/scripts/tag-release" >> "$work/out" 2>&1; then
  sed -n '/^```yaml$/,/^```$/p' "$repository/README.md" | sed '/^```/d' |
    awk '/^repos:/ {on = 1} on' |
    sed "s#^\(  - repo: \).*#\1$release#" > .pre-commit-config.yaml
  grep -q 'rev: ' .pre-commit-config.yaml || fail "no configuration with a rev in README.md"
  git add .pre-commit-config.yaml
  "$pre_commit" run > "$work/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "the README's configuration at the release's tag: exit $status"
else
  fail "tagging a clone as a release"
fi

[ "$failed" -eq 0 ] && echo "pre-commit hooks: the check fails, the fix re-indents, both pass then"
exit "$failed"
