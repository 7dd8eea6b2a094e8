#!/usr/bin/env bash
# Scan benchmark. For each size (224,000, 1,000,000 and 4,000,000 entries unless
# PLAVUN_BENCH_SIZES says otherwise) it generates a tree of empty files in a temporary
# directory (make_tree.py --empty --marked: every name it makes up carries diacritics,
# so that plavun-cli lists every entry the scanner reports, as find, bfs and fd print
# every entry), then times in the same run, taking turns and alternating which goes
# first:
#   floor     floor_walk: one thread, getdents64 + fstatat, each directory read once
#   pfloor    parallel_floor: the same on as many threads as the scanner's default,
#             unordered, no output (the least the kernel's work costs)
#   scan      bench_scan: the scanner with its default threads and find handlers that
#             only count (no lists)
#   check     bench_scan --check: the scanner with the check command's handlers, the
#             name test and the check list filled, as the window's check has them
#   cli       plavun-cli -r TREE, its listing thrown away
#   scan-j1   bench_scan -j 1, the single-thread walk
#   find      find TREE -printf '%p %s %T@\n'
#   bfs       bfs TREE -printf '%p %s %T@\n'          (when bfs is installed)
#   fd        fd -uu --size -1000t . TREE, stat'ing    (when fd or fdfind is installed)
#   before    another build's bench_scan given in PLAVUN_BENCH_BEFORE (optional), with
#             its own arguments DIRECTORY 1
#   cli-before  another build's plavun-cli given in PLAVUN_BENCH_BEFORE_CLI (optional)
# warm, on the CPUs of PLAVUN_BENCH_CPUS (taskset -c; all of them when empty), and
# prints each one's median and its ratios to the floor and to the parallel floor.
# With PLAVUN_BENCH_COLD=1 it also runs each with the page cache dropped before every
# run (when /proc/sys/vm/drop_caches may be written). Then the peak memory (maximum
# resident set, /usr/bin/time -f %M) of cli, check and scan, per entry listed.
#
#   bench/scanner/run.sh BUILD_DIR     (or with the build directory in PLAVUN_BUILD_DIR)
#
# PLAVUN_BENCH_RUNS sets the runs of each (5), PLAVUN_BENCH_ONLY the names to time
# (all of the above), TMPDIR where the trees go (it needs a free inode for every
# entry; each tree is removed before the next is made). PLAVUN_BENCH_TREE names a tree
# made before (by make_tree.py) to time instead, left as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${PLAVUN_BUILD_DIR:-}}
bench=$build/bench/scanner/bench_scan
floor=$build/bench/scanner/floor_walk
pfloor=$build/bench/scanner/parallel_floor
cli=$build/cli/plavun-cli
if [ -z "$build" ] || [ ! -x "$bench" ] || [ ! -x "$floor" ] || [ ! -x "$pfloor" ] ||
    [ ! -x "$cli" ]; then
    echo "usage: $0 BUILD_DIR   (with bench_scan, floor_walk, parallel_floor and plavun-cli" \
        "built in it)" >&2
    exit 2
fi
sizes=${PLAVUN_BENCH_SIZES:-224000 1000000 4000000}
runs=${PLAVUN_BENCH_RUNS:-5}
before=${PLAVUN_BENCH_BEFORE:-}
before_cli=${PLAVUN_BENCH_BEFORE_CLI:-}
cpus=${PLAVUN_BENCH_CPUS:-}
fd=$(command -v fdfind || command -v fd || true)
bfs=$(command -v bfs || true)

pin=()
if [ -n "$cpus" ]; then
    pin=(taskset -c "$cpus")
fi
# The scanner's default threads where it runs: the CPUs it may use, at most 12.
threads=$("${pin[@]}" nproc)
[ "$threads" -gt 12 ] && threads=12

names=(floor pfloor scan check cli scan-j1 find)
[ -n "$bfs" ] && names+=(bfs)
[ -n "$fd" ] && names+=(fd)
[ -n "$before" ] && names+=(before)
[ -n "$before_cli" ] && names+=(cli-before)
if [ -n "${PLAVUN_BENCH_ONLY:-}" ]; then
    read -r -a names <<<"$PLAVUN_BENCH_ONLY"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plavun-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree

run_one() { # NAME PREFIX...
    local name=$1
    shift
    case $name in
    floor) "$@" "$floor" "$tree" ;;
    pfloor) "$@" "$pfloor" -j "$threads" "$tree" ;;
    scan) "$@" "$bench" -j 0 "$tree" 1 ;;
    check) "$@" "$bench" --check "$tree" 1 ;;
    cli) "$@" "$cli" -r "$tree" ;;
    scan-j1) "$@" "$bench" -j 1 "$tree" 1 ;;
    find) "$@" find "$tree" -printf '%p %s %T@\n' ;;
    bfs) "$@" "$bfs" "$tree" -printf '%p %s %T@\n' ;;
    fd) "$@" "$fd" -uu --size -1000t . "$tree" ;;
    before) "$@" "$before" "$tree" 1 ;;
    cli-before) "$@" "$before_cli" -r "$tree" ;;
    esac >/dev/null
}

can_drop() { [ -w /proc/sys/vm/drop_caches ] && { sync && echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() { # SETTING COLD
    local setting=$1 cold=$2
    declare -A times=()
    local name order round start end i
    if [ "$cold" = 0 ]; then
        for name in "${names[@]}"; do run_one "$name" "${pin[@]}"; done
    fi
    for round in $(seq "$runs"); do
        order=("${names[@]}")
        if [ $((round % 2)) = 0 ]; then
            order=()
            for ((i = ${#names[@]} - 1; i >= 0; i--)); do order+=("${names[i]}"); done
        fi
        for name in "${order[@]}"; do
            [ "$cold" = 1 ] && can_drop
            start=$EPOCHREALTIME
            run_one "$name" "${pin[@]}"
            end=$EPOCHREALTIME
            times[$name]+="$(awk "BEGIN { print $end - $start }") "
        done
    done
    local floor_median="" pfloor_median=""
    [ -n "${times[floor]:-}" ] && floor_median=$(tr ' ' '\n' <<<"${times[floor]}" | grep . | median)
    [ -n "${times[pfloor]:-}" ] && pfloor_median=$(tr ' ' '\n' <<<"${times[pfloor]}" | grep . | median)
    printf '\n%s entries, %s (medians of %d; load average %s):\n' "$made" "$setting" "$runs" \
        "$(cut -d' ' -f1-3 /proc/loadavg)"
    printf '  %-8s %9s   %-9s %-9s %s\n' "" "median" "/floor" "/pfloor" "fastest"
    for name in "${names[@]}"; do
        local m fastest rf rp
        m=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
        fastest=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -g | head -1)
        rf=-
        rp=-
        [ -n "$floor_median" ] && rf=$(awk "BEGIN { printf \"%.3f\", $m / $floor_median }")
        [ -n "$pfloor_median" ] && rp=$(awk "BEGIN { printf \"%.3f\", $m / $pfloor_median }")
        printf '  %-8s %8.4f s   %-9s %-9s %.4f s\n' "$name" "$m" "$rf" "$rp" "$fastest"
        printf 'RESULT size=%s setting=%s name=%s seconds=%s floor=%s pfloor=%s\n' "$made" \
            "${setting// /_}" "$name" "$m" "$rf" "$rp" >>"$work/results"
    done
}

peak() { # NAME: the maximum resident set in KiB of one warm run
    local out=$work/time.out
    case $1 in
    cli) /usr/bin/time -o "$out" -f %M "${pin[@]}" "$cli" -r "$tree" >/dev/null ;;
    check) /usr/bin/time -o "$out" -f %M "${pin[@]}" "$bench" --check "$tree" 1 >/dev/null ;;
    scan) /usr/bin/time -o "$out" -f %M "${pin[@]}" "$bench" -j 0 "$tree" 1 >/dev/null ;;
    lists) /usr/bin/time -o "$out" -f %M "${pin[@]}" "$bench" --lists "$tree" 1 >/dev/null ;;
    bfs) /usr/bin/time -o "$out" -f %M "${pin[@]}" "$bfs" "$tree" -printf '%p %s %T@\n' >/dev/null ;;
    fd) /usr/bin/time -o "$out" -f %M "${pin[@]}" "$fd" -uu --size -1000t . "$tree" >/dev/null ;;
    cli-before) /usr/bin/time -o "$out" -f %M "${pin[@]}" "$before_cli" -r "$tree" >/dev/null ;;
    esac
    tail -1 "$out"
}

echo "$(nproc) CPUs${cpus:+, pinned to $cpus}; the scanner's default threads there: $threads;" \
    "runs of each: $runs"
[ -n "${PLAVUN_BENCH_TREE:-}" ] && sizes=given
for size in $sizes; do
    if [ "$size" = given ]; then
        tree=$PLAVUN_BENCH_TREE
        made=$(find "$tree" -mindepth 1 | wc -l)
    else
        rm -rf "$tree"
        mkdir "$tree"
        free=$(df -Pi "$work" | awk 'NR == 2 { print $4 }')
        if [ "$free" -lt $((size + size / 10)) ]; then
            echo "$size entries: not enough free inodes in $work ($free)" >&2
            exit 1
        fi
        echo
        echo "building a tree of $size entries in $tree ..."
        made=$(python3 "$here/make_tree.py" --empty --marked "$tree" "$size")
    fi
    listed=$("$cli" -r "$tree" | wc -l)
    echo "made $made entries, of which the scanner reports and plavun-cli lists $listed"

    measure "warm${cpus:+, CPUs $cpus}" 0
    if [ "${PLAVUN_BENCH_COLD:-0}" = 1 ]; then
        if can_drop; then
            measure "cold (page cache dropped before every run)${cpus:+, CPUs $cpus}" 1
        else
            echo "cold: not measured (the page cache cannot be dropped here)"
        fi
    fi

    echo
    echo "peak memory (maximum resident set) per entry listed or reported, $listed entries:"
    for name in cli ${before_cli:+cli-before} check scan lists ${bfs:+bfs} ${fd:+fd}; do
        kib=$(peak "$name")
        printf '  %-6s %8d KiB   %6.1f bytes per entry\n' "$name" "$kib" \
            "$(awk "BEGIN { print $kib * 1024 / $listed }")"
        printf 'RESULT size=%s name=%s peak_kib=%s bytes_per_entry=%s\n' "$made" "$name" "$kib" \
            "$(awk "BEGIN { printf \"%.1f\", $kib * 1024 / $listed }")" >>"$work/results"
    done
done
[ -z "${PLAVUN_BENCH_TREE:-}" ] && rm -rf "$tree"
echo
cat "$work/results"
