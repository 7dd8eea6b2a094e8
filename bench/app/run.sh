#!/usr/bin/env bash
# Window benchmark. For each shape of tree (deep and wide, unless PLAVUN_BENCH_SHAPES
# says otherwise: see bench/scanner/make_tree.py) it generates a tree of some 1,000,000
# empty files and directories, every name marked with diacritics so that the window
# lists every entry the scanner reports, then runs bench_window under Xvfb: the real
# form's check of the tree (Alt+S to the list painted) against the floor walker and the
# parallel floor over the same tree, taking turns and alternating which goes first,
# and prints the medians, the ratios and where the window's time goes. Each tree is
# removed before the next is made.
#
#   bench/app/run.sh BUILD_DIR     (or with the build directory in PLAVUN_BUILD_DIR)
#
# PLAVUN_BENCH_ENTRIES changes the size of the trees, PLAVUN_BENCH_RUNS the runs of
# each (5), PLAVUN_BENCH_CPUS the CPUs (taskset -c; all when empty),
# PLAVUN_BENCH_SHOT=FILE.png saves the window after a check (FILE-SHAPE.png for each
# shape). Without Xvfb the window runs on the offscreen platform, and says so.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${PLAVUN_BUILD_DIR:-}}
bench=$build/bench/app/bench_window
floor=$build/bench/scanner/floor_walk
pfloor=$build/bench/scanner/parallel_floor
if [ -z "$build" ] || [ ! -x "$bench" ] || [ ! -x "$floor" ] || [ ! -x "$pfloor" ]; then
    echo "usage: $0 BUILD_DIR   (with bench_window, floor_walk and parallel_floor built in it)" >&2
    exit 2
fi
entries=${PLAVUN_BENCH_ENTRIES:-1000000}
runs=${PLAVUN_BENCH_RUNS:-5}
shapes=${PLAVUN_BENCH_SHAPES:-deep wide}
pin=()
if [ -n "${PLAVUN_BENCH_CPUS:-}" ]; then
    pin=(taskset -c "$PLAVUN_BENCH_CPUS")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plavun-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree

echo "$(nproc) CPUs${PLAVUN_BENCH_CPUS:+, pinned to $PLAVUN_BENCH_CPUS}; runs of each: $runs"
for shape in $shapes; do
    rm -rf "$tree"
    mkdir "$tree"
    echo
    echo "building a $shape tree of $entries entries in $tree ..."
    made=$(python3 "$here/../scanner/make_tree.py" --empty --marked --shape "$shape" "$tree" \
        "$entries")
    echo "made $made entries; load average $(cut -d' ' -f1-3 /proc/loadavg)"
    shot=${PLAVUN_BENCH_SHOT:-}
    [ -n "$shot" ] && shot=${shot%.png}-$shape.png
    if command -v xvfb-run >/dev/null; then
        echo "display: Xvfb (xvfb-run -a)"
        env -u QT_QPA_PLATFORM PLAVUN_BENCH_SHOT="$shot" "${pin[@]}" xvfb-run -a \
            -s "-screen 0 1280x1024x24" "$bench" "$floor" "$pfloor" "$tree" "$runs"
    else
        echo "display: no Xvfb here; the offscreen platform instead (no X server in the figure)"
        QT_QPA_PLATFORM=offscreen PLAVUN_BENCH_SHOT="$shot" "${pin[@]}" "$bench" "$floor" \
            "$pfloor" "$tree" "$runs"
    fi
done
