#!/usr/bin/env bash
# The bash completion of quillmark-cli: it offers what the help names, the values the
# options take, and leaves files to the default completion.
#   completion_test.sh QUILLMARK_CLI COMPLETION_SCRIPT
set -u
cli=$1
# shellcheck source=/dev/null
source "$2"
failed=0

# What the completion offers for the words of a command line, the last one being completed.
offered() {
  COMP_WORDS=(quillmark-cli "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _quillmark_cli
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
  local name=$1 actual=$2 expected=$3
  if [ "$actual" != "$expected" ]; then
    echo "FAILED: $name: got '$actual', expected '$expected'"
    failed=1
  fi
}

expect "units" "$(offered --unit '')" \
  "auto space1 space2 space3 space4 space5 space6 space7 space8 tab1 tab2 "
expect "units from a prefix" "$(offered --html --unit t)" "tab1 tab2 "
expect "line breaks" "$(offered --eol '')" "crlf keep lf "
expect "conventions" "$(offered --structured --body-indent '')" "auto off on "
expect "conventions from a prefix" "$(offered --block-indent o)" "off on "
expect "the script content convention" "$(offered --script-indent a)" "auto "
expect "the html children convention" "$(offered --html-indent o)" "off on "
expect "extensions" "$(offered -r --ext '')" "asp,asa,inc,htm,html,vbs "
expect "options from a prefix" "$(offered --no-)" "--no-banner --no-config --no-editorconfig --no-fail-on-warning --no-html --no-script --no-warn "
expect "a settings file is the default completion's" "$(offered --config team)" ""
expect "files are the default completion's" "$(offered page)" ""

# Every option the help names, and no other.
from_help=$("$cli" --help | grep -E '^ +-' | grep -oE -- '(^|[ ,])-{1,2}[a-z][a-z-]*' |
  tr -d ' ,' | sort -u | tr '\n' ' ')
expect "the options of the help" "$(offered -)" "$from_help"

exit $failed
