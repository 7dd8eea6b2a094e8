#!/usr/bin/env bash
# plavun-cli end to end, each figure against its peers in the same run, taking turns
# (the order alternating from round to round), warm, medians:
#   listing  the peak memory of plavun-cli -r (and -j 1) over generated trees of
#            224,000 and 1,000,000 entries, every entry listed, against bfs and fd
#   dry run  plavun-cli -r -n over ENTRIES files in one directory, its time and peak
#            memory against the listing's (plavun-cli -r) and the check's list as the
#            window holds it (bench_scan --check, when built)
#   depth    the dry run of one file below 20,000 and 50,000 directories against its
#            rename
#   undo     plavun-cli --undo of a run of RENAMES renames, in the window's order and
#            children first, against the run itself and the bare renameat2 loop over
#            the same renames in the same order (bare_renames)
#
#   bench/commands/cli.sh BUILD_DIR
#
# PLAVUN_BENCH_RUNS sets the rounds (5), PLAVUN_BENCH_ONLY the parts ("listing dry
# depth undo"), PLAVUN_BENCH_FLAT the files in one directory (1000000),
# PLAVUN_BENCH_RENAMES the renames (100000), PLAVUN_BENCH_DEPTHS the depths
# ("20000 50000"), TMPDIR where the trees go.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 BUILD_DIR}
cli=$build/cli/plavun-cli
bare=$build/bench/commands/bare_renames
check=$build/bench/scanner/bench_scan
runs=${PLAVUN_BENCH_RUNS:-5}
parts=${PLAVUN_BENCH_ONLY:-listing dry depth undo}
flat=${PLAVUN_BENCH_FLAT:-1000000}
renames=${PLAVUN_BENCH_RENAMES:-100000}
depths=${PLAVUN_BENCH_DEPTHS:-20000 50000}
fd=$(command -v fdfind || command -v fd || true)
bfs=$(command -v bfs || true)
[ -x "$cli" ] && [ -x "$bare" ] || {
    echo "$0: plavun-cli and bare_renames must be built in $build" >&2
    exit 2
}

work=$(mktemp -d "${TMPDIR:-/tmp}/plavun-cli-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Seconds and peak KiB of one run of the command, its output thrown away.
declare -A seconds=() kib=()
timed() { # NAME COMMAND...
    local name=$1 out=$work/time.out
    shift
    sync
    /usr/bin/time -o "$out" -f '%e %M' "$@" >/dev/null 2>"$work/stderr" || {
        echo "$name failed:" >&2
        cat "$work/stderr" >&2
        exit 1
    }
    read -r s k <"$out"
    seconds[$name]+="$s "
    kib[$name]+="$k "
}
med() { tr ' ' '\n' <<<"$1" | grep . | median; }

# Runs the names given in turns, `runs` rounds, each by its function run_NAME.
rounds() {
    local round name i order
    seconds=() kib=()
    for round in $(seq "$runs"); do
        order=("$@")
        if [ $((round % 2)) = 0 ]; then
            order=()
            for ((i = $# ; i >= 1; i--)); do order+=("${!i}"); done
        fi
        for name in "${order[@]}"; do "run_$name"; done
    done
}

if [[ " $parts " == *" listing "* ]]; then
    for size in 224000 1000000; do
        tree=$work/listing
        mkdir -p "$tree"
        made=$(python3 "$here/../scanner/make_tree.py" --empty --marked "$tree" "$size")
        run_cli() { timed cli "$cli" -r "$tree"; }
        run_cli1() { timed cli1 "$cli" -j 1 -r "$tree"; }
        run_bfs() { timed bfs "$bfs" "$tree" -printf '%p %s %T@\n'; }
        run_fd() { timed fd "$fd" -uu --size -1000t . "$tree"; }
        names=(cli cli1)
        [ -n "$bfs" ] && names+=(bfs)
        [ -n "$fd" ] && names+=(fd)
        rounds "${names[@]}"
        printf '\nlisting, %s entries (peak memory, medians of %d; load %s):\n' "$made" "$runs" "$(load)"
        for name in "${names[@]}"; do
            printf '  %-22s %7.1f MB  %6.3f s\n' "$name" \
                "$(awk "BEGIN { print $(med "${kib[$name]}") / 1024 }")" "$(med "${seconds[$name]}")"
        done
        rm -rf "$tree"
    done
fi

if [[ " $parts " == *" dry "* ]]; then
    tree=$work/flat
    python3 "$here/make_trees.py" flat "$tree" "$flat"
    run_list() { timed list "$cli" -r "$tree"; }
    run_dry() { timed dry "$cli" -r -n "$tree"; }
    run_check() { timed check "$check" --check "$tree" 1; }
    names=(list dry)
    [ -x "$check" ] && names+=(check)
    run_list
    run_dry # warm: the names the dry run looks up
    rounds "${names[@]}"
    l=$(med "${seconds[list]}") d=$(med "${seconds[dry]}")
    lm=$(med "${kib[list]}") dm=$(med "${kib[dry]}")
    printf '\ndry run, %s files in one directory (medians of %d; load %s):\n' "$flat" "$runs" "$(load)"
    printf '  time:   dry run %.2f s, listing %.2f s, ratio %s (target <= 1.5)\n' "$d" "$l" "$(ratio "$d" "$l")"
    printf '  memory: dry run %.0f MB, listing %.0f MB, ratio %s (target <= 2)\n' \
        "$(awk "BEGIN { print $dm / 1024 }")" "$(awk "BEGIN { print $lm / 1024 }")" "$(ratio "$dm" "$lm")"
    if [ -n "${kib[check]:-}" ]; then
        cm=$(med "${kib[check]}")
        printf '          the check'"'"'s list of the same entries (bench_scan --check) %.0f MB, ratio %s\n' \
            "$(awk "BEGIN { print $cm / 1024 }")" "$(ratio "$dm" "$cm")"
    fi
    rm -rf "$tree"
fi

if [[ " $parts " == *" depth "* ]]; then
    for depth in $depths; do
        tree=$work/deep
        python3 "$here/make_trees.py" deep "$tree" "$depth"
        run_dry() { timed dry "$cli" -r -n "$tree"; }
        # The rename, and the file put back (one rename, untimed).
        run_rename() {
            timed rename "$cli" -r --rename --no-journal "$tree"
            (cd "$tree" && python3 - "$depth" <<'PY'
import os, sys
fd = os.open(".", os.O_RDONLY | os.O_DIRECTORY)
for _ in range(int(sys.argv[1])):
    below = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = below
os.rename("z.txt", "ž.txt", src_dir_fd=fd, dst_dir_fd=fd)
PY
            )
        }
        rounds dry rename
        d=$(med "${seconds[dry]}") r=$(med "${seconds[rename]}")
        printf '\ndepth %s, one file (medians of %d; load %s): dry run %.2f s, rename %.2f s, ratio %s\n' \
            "$depth" "$runs" "$(load)" "$d" "$r" "$(ratio "$d" "$r")"
        rm -rf "$tree"
    done
fi

if [[ " $parts " == *" undo "* ]]; then
    for order in window children-first; do
        tree=$work/renames
        python3 "$here/make_trees.py" renames "$tree" "$order" "$renames"
        flags=(-r --rename)
        [ "$order" = children-first ] && flags+=(--children-first)
        run_run() {
            rm -f "$work/run.journal" "$work/undo.journal"
            timed run "$cli" "${flags[@]}" --journal "$work/run.journal" "$tree"
            timed undo "$cli" --undo "$work/run.journal" --journal "$work/undo.journal"
        }
        run_bare() {
            timed bare "$bare" "$tree.forward"
            timed bareback "$bare" "$tree.back"
        }
        rounds run bare
        r=$(med "${seconds[run]}") u=$(med "${seconds[undo]}")
        b=$(med "${seconds[bare]}") bb=$(med "${seconds[bareback]}")
        printf '\nundo, %s renames, %s (medians of %d; load %s):\n' "$renames" "$order" "$runs" "$(load)"
        printf '  run %.3f s, undo %.3f s, bare loop %.3f s (back %.3f s)\n' "$r" "$u" "$b" "$bb"
        printf '  undo/run %s (target <= 1.1), undo/bare %s, run/bare %s\n' \
            "$(ratio "$u" "$r")" "$(ratio "$u" "$bb")" "$(ratio "$r" "$b")"
        rm -rf "$tree" "$tree.forward" "$tree.back"
    done
fi
