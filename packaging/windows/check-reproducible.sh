#!/usr/bin/env bash
# Builds the Windows packages a second time and compares them with those of a first build,
# byte for byte: the same commit, copied to another folder (so no path of the first build
# can get in), configured as scripts/test-windows configures it, compiled again from
# nothing (ccache is not read), with the commit's time as SOURCE_DATE_EPOCH.
#
#   packaging/windows/check-reproducible.sh FIRST_BUILD [JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
first=$(cd "$1" && pwd)
jobs=${2:-${PLAVUN_JOBS:-4}}
work=$(mktemp -d "${TMPDIR:-/tmp}/plavun-reproducible-XXXXXX")
trap 'rm -rf "$work"' EXIT

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
git -C "$here" archive --format=tar --prefix=source/ HEAD | tar -x -C "$work"
prefixes=$("$here/scripts/build-windows-deps" | tail -n1)
CCACHE_DISABLE=1 cmake -S "$work/source" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$work/source/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DPLAVUN_WINDOWS_PREFIXES="$prefixes" -DCMAKE_BUILD_TYPE=Release -DPLAVUN_BUILD_GUI=OFF \
    -DPLAVUN_BUILD_BENCH=OFF -DPLAVUN_BUILD_TESTS=OFF >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log" >&2
    exit 1
}
CCACHE_DISABLE=1 cmake --build "$work/build" -j"$jobs" --target plavun_windows_packages \
    >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    exit 1
}

status=0
checked=0
for package in "$work"/build/plavun-*-windows.zip "$work"/build/plavun-*-setup.exe; do
    [ -f "$package" ] || continue
    name=$(basename "$package")
    checked=$((checked + 1))
    if cmp -s "$package" "$first/$name"; then
        echo "check-reproducible: $name is the same, byte for byte ($(stat -c %s "$package") bytes)"
    else
        echo "check-reproducible: $name differs from the first build's" >&2
        cmp "$package" "$first/$name" >&2 || true
        status=1
    fi
done
if [ "$checked" -ne 2 ]; then
    echo "check-reproducible: the second build made $checked packages, not the zip and the installer" >&2
    status=1
fi
exit "$status"
