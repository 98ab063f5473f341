#!/usr/bin/env bash
# A real editor's language client against quillmark-lsp, headless, on copies of the
# fixture pages: nvim (its built-in client) or emacs (eglot), each set up by the README's own
# recipe for it, with the built quillmark-lsp first on the PATH.
#   editor_client_test.sh nvim|emacs QUILLMARK_LSP QUILLMARK_CLI
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: editor_client_test.sh nvim|emacs LSP CLI" >&2; exit 2; }
editor=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/fixtures/orders.asp" "$here/fixtures/unmatched.asp" "$work/"

# recipe MARKER LANGUAGE: the first LANGUAGE block after the line that begins with MARKER in
# the README's section on the language server.
recipe() {
  awk -v marker="$1" -v fence="\`\`\`$2" '
    /^## / { in_section = ($0 == "## In an editor: the language server") }
    in_section && index($0, marker) == 1 { found = 1 }
    found && inside && $0 == "```" { exit }
    found && inside { print }
    found && $0 == fence { inside = 1 }
  ' "$here/../../README.md"
}

export PATH="$(dirname "$2"):$PATH"
export QUILLMARK_LSP=$2 QUILLMARK_CLI=$3 WORK=$work HOME=$work XDG_CONFIG_HOME=$work/config \
  XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
case $editor in
  nvim)
    recipe "**Neovim**" lua > "$work/init.lua"
    [ -s "$work/init.lua" ] || { echo "no Neovim recipe in the README" >&2; exit 1; }
    timeout 120 nvim --headless -u "$work/init.lua" -i NONE -n \
      -c "luafile $here/nvim_client.lua" < /dev/null
    ;;
  emacs)
    recipe "**Emacs**" elisp > "$work/init.el"
    [ -s "$work/init.el" ] || { echo "no Emacs recipe in the README" >&2; exit 1; }
    timeout 120 emacs -q --batch -l "$work/init.el" -l "$here/eglot_client.el" < /dev/null
    ;;
  *)
    echo "editor_client_test.sh: no client $editor" >&2
    exit 2
    ;;
esac
echo "$editor: every check passed"
