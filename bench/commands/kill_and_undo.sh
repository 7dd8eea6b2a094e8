#!/usr/bin/env bash
# Kills plavun-cli by SIGKILL at random moments of a rename run over a tree of 100,000
# files (names with newlines and bytes that are not UTF-8 among them), in the window's
# order and children first, then undoes the run from its journal and checks that the
# tree is back byte for byte (every name and every file's contents, and no name more).
# Every other round the undo is killed too, at a random moment, and then run again from
# the same journal.
#
#   bench/commands/kill_and_undo.sh [--fallback] BUILD_DIR [ROUNDS]
#
# With --fallback the tree lies below a bindfs mount, which refuses RENAME_NOREPLACE, so
# that every rename (the undo's too) takes the slower ways of two steps each and a kill
# may fall between them; the tree is then 10,000 files and the kills come within the
# longer runs. Prints a line a round; exits 1 when any tree did not come back.
set -uo pipefail
fallback=false
if [ "${1:-}" = --fallback ]; then
    fallback=true
    shift
fi
build=${1:?usage: $0 [--fallback] BUILD_DIR [ROUNDS]}
rounds=${2:-6}
cli=$build/cli/plavun-cli
work=$(mktemp -d "${TMPDIR:-/tmp}/plavun-kill-XXXXXX")
tree=$work/tree
directories=1000
cleanup() {
    if $fallback; then
        fusermount3 -u "$tree" 2>/dev/null || fusermount -u "$tree" 2>/dev/null ||
            umount -l "$tree" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_STATE_HOME=$work/state
# The messages in English, whatever the locale asks for, for the count below.
export LANGUAGE=en
mkdir -p "$tree"
if $fallback; then
    command -v bindfs >/dev/null || { echo "--fallback needs bindfs" >&2; exit 2; }
    directories=100
    mkdir -p "$work/below"
    bindfs --no-allow-other "$work/below" "$tree" || { echo "bindfs could not mount" >&2; exit 2; }
fi

make_tree() {
    python3 - "$1" "$directories" <<'PY'
import os, sys
root = sys.argv[1].encode()
for d in range(int(sys.argv[2])):
    directory = os.path.join(root, ("adresár %d" % d if d % 3 else "dir%d" % d).encode())
    os.makedirs(directory)
    for f in range(100):
        if f % 2:
            name = ("súbor %d.txt" % f).encode()
        elif f % 5 == 0:
            name = ("čaj\n%d" % f).encode()
        else:
            name = b"x%d\xff" % f
        with open(os.path.join(directory, name), "wb") as out:
            out.write(b"%d %d" % (d, f))
PY
}

snapshot() {
    python3 - "$1" <<'PY'
import hashlib, os, sys
root = sys.argv[1].encode()
digest = hashlib.sha256()
for top, dirs, files in sorted(os.walk(root)):
    dirs.sort()
    for name in sorted(dirs):
        digest.update(b"D" + os.path.relpath(os.path.join(top, name), root) + b"\0")
    for name in sorted(files):
        path = os.path.join(top, name)
        with open(path, "rb") as f:
            digest.update(b"F" + os.path.relpath(path, root) + b"\0" + f.read())
print(digest.hexdigest())
PY
}

# The time a whole run takes, in seconds, so that the kills fall within it.
run_time() {
    find "$tree" -mindepth 1 -delete
    make_tree "$tree"
    local start end
    start=$(date +%s.%N)
    "$cli" -r --rename --no-journal "$@" "$tree" >/dev/null 2>&1
    end=$(date +%s.%N)
    python3 -c "print(max(0.05, round(($end - $start) * 0.9, 2)))"
}

bad=0
round=0
for order in window children-first; do
    flags=(-r --rename)
    [ "$order" = children-first ] && flags+=(--children-first)
    longest=$(run_time "${flags[@]:2}")
    for _ in $(seq "$rounds"); do
        find "$tree" -mindepth 1 -delete
        rm -rf "$work/state"
        killed_undo=""
        make_tree "$tree"
        before=$(snapshot "$tree")
        delay=$(python3 -c "import random; print(round(random.uniform(0.02, $longest), 2))")
        "$cli" "${flags[@]}" "$tree" >/dev/null 2>&1 &
        pid=$!
        sleep "$delay"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        journal=$(ls "$work/state/plavun/"*.journal 2>/dev/null | head -1)
        : >"$work/undo.err"
        if [ -z "$journal" ]; then
            renamed=0
            status=-
        else
            renamed=$(grep -c '^done' "$journal")
            if [ $((++round % 2)) = 0 ]; then
                # The undo killed part way (children first runs it on several threads),
                # then the same undo again: what the first one put back is left alone.
                "$cli" --undo "$journal" >/dev/null 2>&1 &
                undo=$!
                sleep "$(python3 -c "import random; print(round(random.uniform(0.01, $longest), 2))")"
                kill -9 "$undo" 2>/dev/null
                wait "$undo" 2>/dev/null
                killed_undo=" (undo killed once)"
            fi
            "$cli" --undo "$journal" >/dev/null 2>"$work/undo.err"
            status=$?
        fi
        after=$(snapshot "$tree")
        verdict="back byte for byte"
        if [ "$before" != "$after" ]; then
            verdict="NOT BACK: $(tr '\n' ' ' <"$work/undo.err" | cut -c1-300)"
            bad=1
        fi
        # Renames killed between two steps of their move, whose leftovers the undo took
        # back.
        taken=$(grep -c 'was interrupted halfway' "$work/undo.err")
        echo "$order: killed after ${delay}s (a whole run ${longest}s), $renamed renames done;" \
            "undo exit $status$killed_undo, $taken taken back; tree $verdict"
    done
done
exit $bad
