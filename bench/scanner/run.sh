#!/usr/bin/env bash
# Scan benchmark: builds a tree of some 200,000 entries in a temporary directory,
# then times a whole recursive scan (bench_scan) against
#   find TREE -printf '%p %s %T@\n' >/dev/null
# with a warm cache, the two taking turns, five runs each, and prints the medians,
# their ratio and the memory the scanner holds per entry.
#
#   bench/scanner/run.sh [path/to/bench_scan]
# or with the build directory in PLAVUN_BUILD_DIR. PLAVUN_BENCH_ENTRIES changes the
# size of the tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-}
if [ -z "$bench" ] && [ -n "${PLAVUN_BUILD_DIR:-}" ]; then
    bench=$PLAVUN_BUILD_DIR/bench/scanner/bench_scan
fi
if [ -z "$bench" ] || [ ! -x "$bench" ]; then
    echo "usage: $0 path/to/bench_scan   (or set PLAVUN_BUILD_DIR to the build directory)" >&2
    exit 2
fi
entries=${PLAVUN_BENCH_ENTRIES:-200000}
runs=5

tree=$(mktemp -d "${TMPDIR:-/tmp}/plavun-bench-XXXXXX")
trap 'rm -rf "$tree"' EXIT
echo "building a tree of $entries entries in $tree ..."
made=$(python3 "$here/make_tree.py" "$tree" "$entries")
echo "made $made entries"

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Warm the cache with one run of each.
find "$tree" -printf '%p %s %T@\n' >/dev/null
"$bench" "$tree" 1 >/dev/null

find_times=()
scan_times=()
scan_process_times=()
last=""
for i in $(seq "$runs"); do
    start=$(now)
    find "$tree" -printf '%p %s %T@\n' >/dev/null
    end=$(now)
    find_times+=("$(calc "$end - $start")")

    start=$(now)
    last=$("$bench" "$tree" 1 | grep '^RESULT')
    end=$(now)
    scan_process_times+=("$(calc "$end - $start")")
    scan_times+=("$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$last")")
    printf 'run %d: find %.4f s, scan %.4f s (process %.4f s)\n' "$i" "${find_times[-1]}" \
        "${scan_times[-1]}" "${scan_process_times[-1]}"
done

find_median=$(printf '%s\n' "${find_times[@]}" | median)
scan_median=$(printf '%s\n' "${scan_times[@]}" | median)
process_median=$(printf '%s\n' "${scan_process_times[@]}" | median)
found_by_find=$(find "$tree" -mindepth 1 | wc -l)
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$last"; }

echo
printf 'entries: scanner %s, find %s (find also walks the dot-directories)\n' \
    "$(field entries)" "$found_by_find"
printf 'median of %d: scan %.4f s, find %.4f s\n' "$runs" "$scan_median" "$find_median"
printf 'ratio scan/find: %.3f (whole bench_scan process: %.3f; target <= 0.8)\n' \
    "$(calc "$scan_median / $find_median")" "$(calc "$process_median / $find_median")"
printf 'held by the scanner: %s bytes/entry beyond %s path bytes/entry (target <= 96)\n' \
    "$(field held_beyond_path)" "$(field path_bytes)"
printf 'peak RSS growth: %s bytes/entry (paths and the walk included)\n' "$(field peak_rss_per_entry)"
