#!/usr/bin/env bash
# A real editor's language client against quillmark-lsp, headless, on copies of the
# fixture pages: nvim (its built-in client) or emacs (eglot).
#   editor_client_test.sh nvim|emacs QUILLMARK_LSP QUILLMARK_CLI
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: editor_client_test.sh nvim|emacs LSP CLI" >&2; exit 2; }
editor=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/fixtures/orders.asp" "$here/fixtures/unmatched.asp" "$work/"
export QUILLMARK_LSP=$2 QUILLMARK_CLI=$3 WORK=$work HOME=$work XDG_CONFIG_HOME=$work/config \
  XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
case $editor in
  nvim)
    timeout 120 nvim --headless --clean -u NONE -i NONE -n -c "luafile $here/nvim_client.lua" \
      < /dev/null
    ;;
  emacs)
    timeout 120 emacs -q --batch -l "$here/eglot_client.el" < /dev/null
    ;;
  *)
    echo "editor_client_test.sh: no client $editor" >&2
    exit 2
    ;;
esac
echo "$editor: every check passed"
