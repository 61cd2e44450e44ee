# bash completion for glypher: the commands, their options, and files and folders for their
# arguments.
_glypher() {
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }
    local commands="files info icons set-icon rename-icon dump-icons export-icons add-icon remove-icon
        check-tdb help"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        --home | --drive | --clock | --script | --shots | --scale | --video | --adapter | \
            --fail-alloc | --export-icons | --tdb)
            ((i++)) ;;
        --*) ;;
        *)
            command=${words[i]}
            break
            ;;
        esac
    done
    case $prev in
    --tdb)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    --home | --shots | --export-icons)
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    esac
    local options=""
    case $command in
    "")
        COMPREPLY=($(compgen -W "$commands --help --version --home --drive --clock" -- "$cur"))
        return
        ;;
    files) options="--recursive --json" ;;
    info) options="--json" ;;
    icons) options="--tdb --json" ;;
    set-icon) options="--recursive --dry-run --force --tdb" ;;
    rename-icon | dump-icons | export-icons | remove-icon) options="--tdb" ;;
    add-icon) options="--tdb --replace --dither" ;;
    check-tdb) options="" ;;
    help)
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
        ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    elif [[ $command == export-icons ]]; then
        COMPREPLY=($(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -o bashdefault -F _glypher glypher
