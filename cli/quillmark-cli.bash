# Bash completion of quillmark-cli: its options, the values of --unit, --eol, --ext and the
# structured conventions, and files and folders for the rest (--stdin-filepath among them).
_quillmark_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    --unit)
      mapfile -t COMPREPLY < <(compgen -W 'space1 space2 space3 space4 space5 space6 space7 space8
        tab1 tab2 auto' -- "$cur")
      return
      ;;
    --eol)
      mapfile -t COMPREPLY < <(compgen -W 'crlf lf keep' -- "$cur")
      return
      ;;
    --body-indent | --block-indent | --script-indent | --html-indent)
      mapfile -t COMPREPLY < <(compgen -W 'auto on off' -- "$cur")
      return
      ;;
    --ext)
      mapfile -t COMPREPLY < <(compgen -W 'asp,asa,inc,htm,html,vbs' -- "$cur")
      return
      ;;
    -j | --jobs)
      mapfile -t COMPREPLY < <(compgen -W "1 2 4 8 $(nproc 2> /dev/null)" -- "$cur")
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--html --no-html --script --no-script --classic
      --structured --unit --body-indent --block-indent --script-indent --html-indent --no-banner --banner
      --eol --warn --no-warn --fail-on-warning --no-fail-on-warning -s --save -i --in-place
      --check -l --list-different --diff -r --recursive --ext --exclude -j --jobs --config
      --no-config --no-editorconfig --lines --stdin-filepath -h --help --version' -- "$cur")
    return
  fi
  COMPREPLY=()  # files and folders, by the default completion
}
complete -o default -F _quillmark_cli quillmark-cli
