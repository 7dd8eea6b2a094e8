#!/usr/bin/env bash
# Window benchmark. Builds a tree of some 1,000,000 entries, every one of them with
# diacritics so that the window lists them all, then runs bench_window under Xvfb:
# the real form's check of the tree (Alt+S to the list painted) against the floor
# walker over the same tree, taking turns and alternating which goes first, and
# prints the medians, the ratio window/floor and where the window's time goes.
#
#   bench/app/run.sh BUILD_DIR     (or with the build directory in PLAVUN_BUILD_DIR)
#
# PLAVUN_BENCH_ENTRIES changes the size of the tree, PLAVUN_BENCH_RUNS the runs of
# each (5), PLAVUN_BENCH_SHOT=FILE.png saves the window after a check. Without Xvfb
# the window runs on the offscreen platform, and says so.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${PLAVUN_BUILD_DIR:-}}
bench=$build/bench/app/bench_window
floor=$build/bench/scanner/floor_walk
if [ -z "$build" ] || [ ! -x "$bench" ] || [ ! -x "$floor" ]; then
    echo "usage: $0 BUILD_DIR   (with bench_window and floor_walk built in it)" >&2
    exit 2
fi
entries=${PLAVUN_BENCH_ENTRIES:-1000000}
runs=${PLAVUN_BENCH_RUNS:-5}

tree=$(mktemp -d "${TMPDIR:-/tmp}/plavun-window-XXXXXX")
trap 'rm -rf "$tree"' EXIT
echo "building a tree of $entries entries in $tree ..."
made=$(python3 "$here/make_tree.py" "$tree" "$entries")
echo "made $made entries; $(nproc) CPUs; runs of each: $runs"

if command -v xvfb-run >/dev/null; then
    echo "display: Xvfb (xvfb-run -a)"
    env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$bench" "$floor" "$tree" "$runs"
else
    echo "display: no Xvfb here; the offscreen platform instead (no X server in the figure)"
    QT_QPA_PLATFORM=offscreen "$bench" "$floor" "$tree" "$runs"
fi
