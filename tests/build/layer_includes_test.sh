#!/usr/bin/env bash
# layer_includes.sh on small trees of its own: it names each include of a higher layer with
# its file and line and fails, and passes includes that go down the layers.
#   layer_includes_test.sh LAYER_INCLUDES_SCRIPT
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# row NAME EXPECTED_STATUS EXPECTED_OUTPUT FILE CONTENT [FILE CONTENT]...: a tree of those
# files, and what the check says of it.
row() {
  local name=$1 status=$2 expected=$3
  shift 3
  local tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree"
  while [ $# -gt 0 ]; do
    mkdir -p "$(dirname "$tree/$1")"
    printf '%b' "$2" > "$tree/$1"
    shift 2
  done
  local actual actual_status=0
  actual=$(bash "$check" "$tree" 2>&1) || actual_status=$?
  if [ "$actual_status" -ne "$status" ] || [ "$actual" != "$expected" ]; then
    printf 'FAILED: %s\n  status %s, expected %s\n  got:      %s\n  expected: %s\n' \
      "$name" "$actual_status" "$status" "$actual" "$expected"
    failed=1
  fi
}

row "engine includes commands" 1 \
  "engine/text.h:1: engine/ may include nothing from commands/: commands/banner.h
1 include(s) of a higher layer" \
  engine/text.h '#include "commands/banner.h"\n'
row "engine includes cli in angle brackets, below its own folder" 1 \
  "engine/classic/rules.cpp:3: engine/ may include nothing from cli/: cli/options.h
1 include(s) of a higher layer" \
  engine/classic/rules.cpp '#include "engine/text.h"\n\n#include <cli/options.h>\n'
row "commands climbs up to app" 1 \
  "commands/file_write.cpp:1: commands/ may include nothing from app/: ../app/mainform.h
1 include(s) of a higher layer" \
  commands/file_write.cpp '  #  include "../app/mainform.h"\n'
row "commands includes cli" 1 \
  "commands/batch.cpp:2: commands/ may include nothing from cli/: cli/options.h
1 include(s) of a higher layer" \
  commands/batch.cpp '#include "commands/batch.h"\n#include "cli/options.h"\n'
row "the front ends include each other" 1 \
  "cli/main.cpp:1: cli/ may include nothing from app/: app/startup.h
app/mainform.cpp:1: app/ may include nothing from cli/: cli/options.h
2 include(s) of a higher layer" \
  cli/main.cpp '#include "app/startup.h"\n' app/mainform.cpp '#include "cli/options.h"\n'
row "the front ends reach into a rule set's folder" 1 \
  "cli/main.cpp:2: cli/ may include nothing from engine/structured/: engine/structured/unmatched_report.h
app/mainform.cpp:1: app/ may include nothing from engine/classic/: engine/classic/signature.h
2 include(s) of a higher layer" \
  cli/main.cpp '#include "engine/settings.h"\n#include "engine/structured/unmatched_report.h"\n' \
  app/mainform.cpp '#include "engine/classic/signature.h"\n'
row "every layer includes the ones below it" 0 "4 files: no layer includes a higher one" \
  engine/text.cpp '#include "engine/text.h"\n#include <string>\n' \
  commands/banner.cpp '#include "commands/banner.h"\n#include "engine/text.h"\n' \
  cli/main.cpp '#include "cli/options.h"\n#include "commands/batch.h"\n' \
  app/mainform.cpp '#include "app/mainform.h"\n#include "ui_mainform.h"\n#include <QWidget>\n'
row "the language server takes the command line's settings and nothing else of it" 1 \
  "cli/main.cpp:1: cli/ may include nothing from lsp/: lsp/server_loop.h
lsp/server.cpp:3: lsp/ may include nothing from cli/: cli/options.h
2 include(s) of a higher layer" \
  lsp/server.cpp '#include "cli/settings_lookup.h"\n#include "cli/settings_table.h"\n#include "cli/options.h"\n' \
  cli/main.cpp '#include "lsp/server_loop.h"\n'
row "a name beside the file is its own layer's" 0 "2 files: no layer includes a higher one" \
  engine/classic/cli/options.h '#pragma once\n' engine/classic/rules.cpp '#include "cli/options.h"\n'
row "an include in a comment and a folder named like a layer" 0 \
  "1 files: no layer includes a higher one" \
  engine/text.cpp '// #include "cli/options.h"\n#include "client/x.h"\n'

[ "$failed" -eq 0 ] && echo "layer_includes.sh: every row as expected"
exit "$failed"
