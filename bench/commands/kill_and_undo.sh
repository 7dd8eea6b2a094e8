#!/usr/bin/env bash
# Kills plavun-cli by SIGKILL at random moments of a rename run over a tree of 100,000
# files (names with newlines and bytes that are not UTF-8 among them), in the window's
# order and children first, then undoes the run from its journal and checks that the
# tree is back byte for byte (every name and every file's contents). Every other round
# the undo is killed too, at a random moment, and then run again from the same journal.
#
#   bench/commands/kill_and_undo.sh BUILD_DIR [ROUNDS]
#
# Prints a line a round; exits 1 when any tree did not come back.
set -uo pipefail
build=${1:?usage: $0 BUILD_DIR [ROUNDS]}
rounds=${2:-6}
cli=$build/cli/plavun-cli
work=$(mktemp -d "${TMPDIR:-/tmp}/plavun-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state

make_tree() {
    python3 - "$1" <<'PY'
import os, sys
root = sys.argv[1].encode()
for d in range(1000):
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

bad=0
round=0
for order in window children-first; do
    for _ in $(seq "$rounds"); do
        rm -rf "$work/tree" "$work/state"
        killed_undo=""
        mkdir -p "$work/tree"
        make_tree "$work/tree"
        before=$(snapshot "$work/tree")
        flags=(-r --rename)
        [ "$order" = children-first ] && flags+=(--children-first)
        # Children first runs on several threads and is done far sooner.
        longest=1.5
        [ "$order" = children-first ] && longest=0.3
        delay=$(python3 -c "import random; print(round(random.uniform(0.02, $longest), 2))")
        "$cli" "${flags[@]}" "$work/tree" >/dev/null 2>&1 &
        pid=$!
        sleep "$delay"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        journal=$(ls "$work/state/plavun/" 2>/dev/null | head -1)
        if [ -z "$journal" ]; then
            renamed=0
            status=-
        else
            renamed=$(grep -c '^done' "$work/state/plavun/$journal")
            if [ $((++round % 2)) = 0 ]; then
                # The undo killed part way (children first runs it on several threads),
                # then the same undo again: what the first one put back is left alone.
                "$cli" --undo "$work/state/plavun/$journal" >/dev/null 2>&1 &
                undo=$!
                sleep "$(python3 -c "import random; print(round(random.uniform(0.01, $longest), 2))")"
                kill -9 "$undo" 2>/dev/null
                wait "$undo" 2>/dev/null
                killed_undo=" (undo killed once)"
            fi
            "$cli" --undo "$work/state/plavun/$journal" >/dev/null 2>&1
            status=$?
        fi
        after=$(snapshot "$work/tree")
        verdict="back byte for byte"
        if [ "$before" != "$after" ]; then
            verdict="NOT BACK"
            bad=1
        fi
        echo "$order: killed after ${delay}s, $renamed renames done; undo exit $status$killed_undo; tree $verdict"
    done
done
exit $bad
