#!/usr/bin/env bash
# The layers include downwards only: every target puts the repository's root on the include
# path, so only this check keeps engine/ from reaching into the front ends. engine/ includes
# nothing from commands/, cli/, lsp/ or app/; commands/ nothing from cli/, lsp/ or app/; the
# front ends nothing from each other, but the language server (lsp/) takes the settings of
# cli/ (its settings table, files, EditorConfig and lookup) and nothing else of it; and the
# front ends nothing from a rule set's own folder (engine/classic/, engine/structured/): what
# a rule set is reaches them through engine/ and commands/. Names each include that breaks
# the rule, as FILE:LINE.
#   layer_includes.sh ROOT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: layer_includes.sh ROOT" >&2; exit 2; }
cd "$1"

declare -A forbidden=(
  [engine]="commands cli lsp app"
  [commands]="cli lsp app"
  [cli]="lsp app"
  [lsp]="cli app"
  [app]="cli lsp"
)
# What a layer may include of one it may not otherwise: the settings the command line and
# the language server share.
declare -A allowed=(
  [lsp]="cli/settings_table.h cli/settings_file.h cli/settings_lookup.h cli/editor_config.h"
)

violations=0
checked=0
for layer in engine commands cli lsp app; do
  [ -d "$layer" ] || continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    dir=$(dirname "$file")
    while IFS=: read -r line name; do
      # An include is looked for beside the file first, then from the root; one that
      # climbs out with ".." means the file's own folder.
      if [ -e "$dir/$name" ] || [[ "$name" == ./* || "$name" == ../* ]]; then
        resolved=$(realpath -m --relative-to=. "$dir/$name")
      else
        resolved=$(realpath -m --relative-to=. "$name")
      fi
      top=${resolved%%/*}
      [ "$top" != "$resolved" ] || continue
      [[ " ${allowed[$layer]:-} " == *" $resolved "* ]] && continue
      if [ "$layer" = cli ] || [ "$layer" = lsp ] || [ "$layer" = app ]; then
        for rules in engine/classic engine/structured; do
          if [[ "$resolved" == "$rules"/* ]]; then
            echo "$file:$line: $layer/ may include nothing from $rules/: $name"
            violations=$((violations + 1))
          fi
        done
      fi
      for higher in ${forbidden[$layer]}; do
        if [ "$top" = "$higher" ]; then
          echo "$file:$line: $layer/ may include nothing from $higher/: $name"
          violations=$((violations + 1))
        fi
      done
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "$file" |
               sed -E 's/^([0-9]+):[^"<]*["<]([^">]+)[">].*/\1:\2/' || true)
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0 |
             sort -z)
done

if [ "$violations" -gt 0 ]; then
  echo "$violations include(s) of a higher layer"
  exit 1
fi
echo "$checked files: no layer includes a higher one"
