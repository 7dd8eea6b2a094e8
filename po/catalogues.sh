#!/usr/bin/env bash
# The message catalogues and their template, with GNU gettext's programs:
#   po/catalogues.sh template OUTPUT VERSION
#       writes the template of plavun-cli's messages, every message marked in the files
#       po/POTFILES names (with its TRANSLATORS: comment), to OUTPUT.
#   po/catalogues.sh check
#       holds each po/<language>.po to the template made from the sources as they are
#       now (in a temporary folder): every message of the sources translated and none
#       fuzzy, none that the sources no longer have, and each translation with the same
#       %1..%9 as its English, so that no value of a message is lost in a language.
#       Says what is wrong and ends with status 1 otherwise.
set -euo pipefail
po=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$po")

template() {
    local output=$1 version=$2 sources=()
    while read -r file; do
        case $file in '' | '#'*) continue ;; esac
        sources+=("$file")
    done < "$po/POTFILES"
    case $output in /*) ;; *) output=$PWD/$output ;; esac
    # The paths are taken from the top of the tree, so that the template is the same in
    # every checkout.
    (cd "$top" && xgettext --from-code=UTF-8 --language=C++ --keyword=_ --keyword=N_ \
        --keyword=P_:1,2 --add-comments=TRANSLATORS: --package-name=plavun-cli \
        --package-version="$version" --msgid-bugs-address=plavun@example.org \
        --sort-by-file -o "$output" "${sources[@]}")
}

# msgexec's command for each message: its translation (standard input) names the same
# values as its English does.
placeholders() {
    [ -n "${MSGEXEC_MSGID:-}" ] || return 0 # the header
    local english translated
    english=$(printf '%s\n%s' "$MSGEXEC_MSGID" "${MSGEXEC_MSGID_PLURAL:-}" | grep -o '%[0-9]' |
        sort -u | paste -sd ' ' - || true)
    translated=$(grep -o '%[0-9]' | sort -u | paste -sd ' ' - || true)
    if [ "$english" != "$translated" ]; then
        printf '%s: "%s" has %s, its translation %s\n' "$MSGEXEC_LOCATION" "$MSGEXEC_MSGID" \
            "${english:-none}" "${translated:-none}" >&2
        return 1
    fi
}

check() {
    local failed=0 catalogue stale
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    template "$scratch/plavun-cli.pot" 0
    for catalogue in "$po"/*.po; do
        echo "${catalogue#"$top/"}:"
        # Every message of the sources translated, not fuzzy.
        msgcmp "$catalogue" "$scratch/plavun-cli.pot" || failed=1
        # Nothing the sources no longer have, obsolete entries kept aside included.
        msgcmp --use-untranslated --use-fuzzy "$scratch/plavun-cli.pot" "$catalogue" 2>&1 |
            sed 's/used but not defined/in the catalogue but in no source (stale)/' >&2 ||
            failed=1
        stale=$(msgattrib --only-obsolete "$catalogue")
        if [ -n "$stale" ]; then
            printf 'obsolete entries (#~), remove them:\n%s\n' "$stale" >&2
            failed=1
        fi
        msgexec -i "$catalogue" "$0" placeholders || failed=1
    done
    if [ $failed = 0 ]; then
        echo "every catalogue matches the sources"
    fi
    return $failed
}

case ${1:-} in
template) template "$2" "$3" ;;
check) check ;;
placeholders) placeholders ;;
*)
    echo "usage: $0 template OUTPUT VERSION | check" >&2
    exit 2
    ;;
esac
