#!/usr/bin/env bash
# The Windows window's check of a tree of a million entries against plavun-cli.exe -r on
# the same tree, under Wine (bench_winwindow prints the figures). Builds the tree
# (bench/scanner/make_tree.py --marked --empty, so that every entry is listed; 1,000,000
# entries unless PLAVUN_BENCH_ENTRIES says otherwise) in a temporary directory, and
# bench_winwindow in the Windows build folder given (which scripts/test-windows made).
#
#   bench/winwindow/run.sh WINDOWS_BUILD
#
# PLAVUN_BENCH_RUNS sets the runs of each (5).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-}
if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "usage: $0 WINDOWS_BUILD   (a build folder of scripts/test-windows)" >&2
    exit 2
fi
entries=${PLAVUN_BENCH_ENTRIES:-1000000}
runs=${PLAVUN_BENCH_RUNS:-5}

cmake "$build" -DPLAVUN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${PLAVUN_JOBS:-4}" --target bench_winwindow plavun-cli >/dev/null

# shellcheck source=scripts/wine-env
. "$here/scripts/wine-env"

tree=$(mktemp -d "${TMPDIR:-/tmp}/plavun-bench-XXXXXX")
trap 'rm -rf "$tree"; plavun_wine_end' EXIT
echo "building a tree of $entries entries in $tree ..."
made=$(python3 "$here/bench/scanner/make_tree.py" --marked --empty "$tree" "$entries")
wtree=$("$wine64" winepath.exe -w "$tree" 2>/dev/null | tr -d '\r')
echo "made $made entries; as Wine names it: $wtree"
"$wine64" "$build/bench/winwindow/bench_winwindow.exe" "$wtree" \
    "$("$wine64" winepath.exe -w "$build/cli/plavun-cli.exe" 2>/dev/null | tr -d '\r')" "$runs"
