#!/usr/bin/env bash
# plavun-cli.exe under Wine against its peers. Builds a tree (bench/scanner/make_tree.py,
# 50,000 entries unless PLAVUN_BENCH_ENTRIES says otherwise) in a temporary directory,
# then times, in the same run, taking turns and alternating which goes first:
#   native    plavun-cli -r TREE, the Linux build
#   wine-cli  plavun-cli.exe -r TREE under wine64 (the tree through Wine's Z: drive)
#   wine-dir  cmd /c dir /s /b TREE under wine64: Wine's own listing of the same tree
#   wine-nop  cmd /c exit under wine64: what starting a program under Wine costs
# and prints the median of each and the ratios wine-cli / native and wine-cli / wine-dir.
# Both plavun-cli runs list the same paths (those with diacritics); dir lists every
# entry. Wine is not Windows: the figures show whether anything in the Windows layer is
# slow next to Wine's own listing, not what a Windows machine does.
#
#   bench/windows/run.sh LINUX_BUILD WINDOWS_BUILD
#
# PLAVUN_BENCH_RUNS sets the runs of each (5).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
linux=${1:-}
windows=${2:-}
native=$linux/cli/plavun-cli
exe=$windows/cli/plavun-cli.exe
if [ ! -x "$native" ] || [ ! -f "$exe" ]; then
    echo "usage: $0 LINUX_BUILD WINDOWS_BUILD   (plavun-cli built in the first, plavun-cli.exe in the second)" >&2
    exit 2
fi
entries=${PLAVUN_BENCH_ENTRIES:-50000}
runs=${PLAVUN_BENCH_RUNS:-5}

# shellcheck source=scripts/wine-env
. "$here/scripts/wine-env"

tree=$(mktemp -d "${TMPDIR:-/tmp}/plavun-bench-XXXXXX")
trap 'plavun_wine_end; rm -rf "$tree" "$tree".*' EXIT
echo "building a tree of $entries entries in $tree ..."
made=$(python3 "$here/bench/scanner/make_tree.py" "$tree" "$entries")
wtree=$("$wine64" winepath.exe -w "$tree" 2>/dev/null | tr -d '\r')
echo "made $made entries; as Wine names it: $wtree; runs of each: $runs"

# The outputs agree before anything is timed: the same paths, Wine's spelled with '\'.
"$native" -r "$tree" | sed "s|^$tree|ROOT|" | sort >"$tree.native"
"$wine64" "$exe" -r "$wtree" | tr -d '\r' | sed 's|\\|/|g' | sed "s|^$(printf '%s' "$wtree" | sed 's|\\|/|g')|ROOT|" |
    sort >"$tree.wine"
if ! cmp -s "$tree.native" "$tree.wine"; then
    echo "plavun-cli.exe does not list what plavun-cli lists:" >&2
    diff "$tree.native" "$tree.wine" | head -n 20 >&2
    exit 1
fi
echo "both list $(wc -l <"$tree.native") paths"

names=(native wine-cli wine-dir wine-nop)
run_one() {
    case $1 in
    native) "$native" -r "$tree" >/dev/null ;;
    wine-cli) "$wine64" "$exe" -r "$wtree" >/dev/null ;;
    wine-dir) "$wine64" cmd /c dir /s /b "$wtree" >/dev/null ;;
    wine-nop) "$wine64" cmd /c exit >/dev/null ;;
    esac
}
seconds() { # NAME: the wall time of one run
    local start end
    start=$(date +%s.%N)
    run_one "$1"
    end=$(date +%s.%N)
    LC_ALL=C awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
median() { LC_ALL=C sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for name in "${names[@]}"; do
    run_one "$name" # warm the cache and Wine
    : >"$tree.t.$name"
done
for ((i = 0; i < runs; i++)); do
    order=("${names[@]}")
    if ((i % 2)); then
        order=(wine-nop wine-dir wine-cli native)
    fi
    for name in "${order[@]}"; do
        seconds "$name" >>"$tree.t.$name"
    done
done
declare -A med
for name in "${names[@]}"; do
    med[$name]=$(median <"$tree.t.$name")
    LC_ALL=C awk -v n="$name" -v m="${med[$name]}" 'BEGIN { printf "%-9s median %.3f s\n", n, m }'
done
ratio() { LC_ALL=C awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "wine-cli / native   $(ratio "${med[wine-cli]}" "${med[native]}")"
echo "wine-cli / wine-dir $(ratio "${med[wine-cli]}" "${med[wine-dir]}")"
