#!/usr/bin/env bash
# Scan benchmark. Builds a tree of some 224,000 entries in a temporary directory,
# then times, in the same run, taking turns and alternating which goes first:
#   floor     floor_walk: one thread, getdents64 + fstatat, each directory read once
#   scan      bench_scan with the default threads (the scanner, no list handlers,
#             as the window and the command line use it)
#   scan-j1   bench_scan -j 1, the single-thread walk
#   find      find TREE -printf '%p %s %T@\n'
#   fd        fd -uu . TREE (when fd or fdfind is installed)
#   before    an older bench_scan given in PLAVUN_BENCH_BEFORE (optional), run with
#             its own arguments DIRECTORY 1
# warm on all CPUs, warm on two (taskset -c 0,1), and with the page cache dropped
# before every run (when /proc/sys/vm/drop_caches may be written), and prints the
# median of each, its ratio to the floor's median in the same setting, and the peak
# memory per entry.
#
#   bench/scanner/run.sh BUILD_DIR     (or with the build directory in PLAVUN_BUILD_DIR)
#
# PLAVUN_BENCH_ENTRIES changes the size of the tree, PLAVUN_BENCH_RUNS the runs of
# each (7), PLAVUN_BENCH_TWO_CPUS the two CPUs (0,1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${PLAVUN_BUILD_DIR:-}}
bench=$build/bench/scanner/bench_scan
floor=$build/bench/scanner/floor_walk
if [ -z "$build" ] || [ ! -x "$bench" ] || [ ! -x "$floor" ]; then
    echo "usage: $0 BUILD_DIR   (with bench_scan and floor_walk built in it)" >&2
    exit 2
fi
entries=${PLAVUN_BENCH_ENTRIES:-224000}
runs=${PLAVUN_BENCH_RUNS:-7}
before=${PLAVUN_BENCH_BEFORE:-}
fd=$(command -v fdfind || command -v fd || true)

tree=$(mktemp -d "${TMPDIR:-/tmp}/plavun-bench-XXXXXX")
trap 'rm -rf "$tree" "$tree".scan*' EXIT
echo "building a tree of $entries entries in $tree ..."
made=$(python3 "$here/make_tree.py" "$tree" "$entries")
echo "made $made entries; $(nproc) CPUs; runs of each: $runs"

names=(floor scan scan-j1 find)
[ -n "$fd" ] && names+=(fd)
[ -n "$before" ] && names+=(before)

run_one() { # NAME PREFIX...
    local name=$1
    shift
    case $name in
    floor) "$@" "$floor" "$tree" >/dev/null ;;
    scan) "$@" "$bench" -j 0 "$tree" 1 | grep '^RESULT' >"$tree.scan" ;;
    scan-j1) "$@" "$bench" -j 1 "$tree" 1 | grep '^RESULT' >"$tree.scan-j1" ;;
    find) "$@" find "$tree" -printf '%p %s %T@\n' >/dev/null ;;
    fd) "$@" "$fd" -uu . "$tree" >/dev/null ;;
    before) "$@" "$before" "$tree" 1 >/dev/null ;;
    esac
}

can_drop() { [ -w /proc/sys/vm/drop_caches ] && { sync && echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() { # SETTING COLD PREFIX...
    local setting=$1 cold=$2
    shift 2
    declare -A times=()
    local name order round start end
    if [ "$cold" = 0 ]; then
        for name in "${names[@]}"; do run_one "$name" "$@"; done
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
            run_one "$name" "$@"
            end=$EPOCHREALTIME
            times[$name]+="$(awk "BEGIN { print $end - $start }") "
        done
    done
    local floor_median
    floor_median=$(tr ' ' '\n' <<<"${times[floor]}" | grep . | median)
    printf '\n%s (medians of %d):\n' "$setting" "$runs"
    for name in "${names[@]}"; do
        local m fastest
        m=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
        fastest=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -g | head -1)
        printf '  %-8s %8.4f s   %.3f of the floor   (fastest %.4f s)\n' "$name" "$m" \
            "$(awk "BEGIN { print $m / $floor_median }")" "$fastest"
    done
}

measure "warm, all CPUs" 0
two=${PLAVUN_BENCH_TWO_CPUS:-0,1}
measure "warm, two CPUs (taskset -c $two)" 0 taskset -c "$two"
if can_drop; then
    measure "cold (page cache dropped before every run), all CPUs" 1
else
    echo
    echo "cold: not measured (the page cache cannot be dropped here)"
fi

# Memory, from the last warm runs of each.
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" "$2"; }
run_one scan
run_one scan-j1
peak=$(field peak_rss_per_entry "$tree.scan")
peak1=$(field peak_rss_per_entry "$tree.scan-j1")
found=$(field entries "$tree.scan")
echo
printf 'peak memory growth per entry: scan %s bytes, scan-j1 %s bytes (%s entries reported)\n' \
    "$peak" "$peak1" "$found"
printf 'the read-ahead held at most %.1f MB beyond the single-thread walk (bound: 32 MB)\n' \
    "$(awk "BEGIN { d = ($peak - $peak1) * $found / 1048576; print d < 0 ? 0 : d }")"
