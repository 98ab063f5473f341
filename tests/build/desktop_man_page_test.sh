#!/usr/bin/env bash
# The desktop program's manual page: man formats it without a warning, and every command it
# names in bold in its description (a capitalised name) is a command of the window's menus.
#   desktop_man_page_test.sh MAN_PAGE MAIN_FORM_UI
set -u
page=$1 form=$2
failed=0

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
if [ -n "$warnings" ]; then
  echo "FAILED: man warns:"
  echo "$warnings"
  failed=1
fi

menu_texts=$(grep -o '<string>[^<]*</string>' "$form" | sed -E 's#</?string>##g; s/&amp;//g')
described=$(sed -n '/^\.SH DESCRIPTION/,/^\.SH /p' "$page" |
  { grep -oE '^\.B .*|\\fB[^\\]*\\fR' || true; } | sed -E 's/^\.B //; s/^\\fB//; s/\\fR$//' |
  { grep -E '^[A-Z][A-Za-z(), ]+$' || true; } | sort -u)
count=0
while IFS= read -r name; do
  [ -n "$name" ] || continue
  count=$((count + 1))
  if ! grep -qxF "$name" <<< "$menu_texts"; then
    echo "FAILED: the manual page names \"$name\", which no menu of the window holds"
    failed=1
  fi
done <<< "$described"
if [ "$count" -lt 5 ]; then
  echo "FAILED: only $count commands found in the manual page's description"
  failed=1
fi

[ "$failed" -eq 0 ] && echo "quillmark(1): no warning, $count commands of the window named"
exit "$failed"
