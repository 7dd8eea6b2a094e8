#!/usr/bin/env bash
# Builds Plavun's Debian package and checks it: configures a release build with the
# /usr prefix in the folder given as the first argument (build-deb by default), runs
# cpack -G DEB there, checks its control fields and that apt could install it here,
# unpacks it into a scratch root, checks that every file is in place and that the
# unpacked plavun-cli runs and renames a small tree. The package stays in the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-deb}")

fail() {
    echo "check-deb: $*" >&2
    exit 1
}

cmake -S "$here" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release \
    -DPLAVUN_BUILD_TESTS=OFF -DPLAVUN_BUILD_BENCH=OFF -DPLAVUN_SANITIZE=OFF
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/plavun_*.deb
(cd "$build" && cpack -G DEB)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
shopt -s nullglob
debs=("$build"/plavun_"$version"_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package plavun_${version}_*.deb in $build"
deb=${debs[0]}
echo "check-deb: checking $deb"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = plavun ] || fail "package name"
[ "$(field Version)" = "$version" ] || fail "version"
[ "$(field Section)" = utils ] || fail "section"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
depends=$(field Depends)
for lib in libc6 libstdc++6 libicu; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

# Every dependency can be met here (apt-get only simulates the installation).
if command -v apt-get > /dev/null; then
    apt-get install -s -q "$deb" > "$build/check-deb-apt.log" 2>&1 ||
        fail "the dependencies cannot be met: $(tail -5 "$build/check-deb-apt.log")"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root

expected=(
    usr/bin/plavun-cli
    usr/share/applications/plavun.desktop
    usr/share/man/man1/plavun-cli.1.gz
)
if [ -f "$here/app/CMakeLists.txt" ]; then
    expected+=(usr/bin/plavun)
    [[ $depends == *libqt6widgets6* ]] || fail "Depends lacks libqt6widgets6: $depends"
fi
[ -f "$here/app/help/plavun.html" ] && expected+=(usr/share/plavun/plavun.html)
for size in 16 32; do
    if compgen -G "$here/app/icons/*$size*.png" > /dev/null; then
        expected+=(usr/share/icons/hicolor/${size}x${size}/apps/plavun.png)
    fi
done
for file in "${expected[@]}"; do
    [ -s "$root/$file" ] || fail "missing from the package: /$file"
done
for program in usr/bin/plavun-cli usr/bin/plavun; do
    [ -e "$root/$program" ] || continue
    [ -x "$root/$program" ] || fail "/$program is not executable"
    if ldd "$root/$program" | grep -q 'not found'; then
        fail "/$program needs a library that is not installed: $(ldd "$root/$program" | grep 'not found')"
    fi
done
zcat "$root/usr/share/man/man1/plavun-cli.1.gz" | grep -q '^\.TH PLAVUN-CLI 1 .*'"$version" ||
    fail "the manual page lacks its header or version"
grep -qx 'Categories=Utility;FileTools;' "$root/usr/share/applications/plavun.desktop" ||
    fail "the desktop entry lacks its categories"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$root/usr/share/applications/plavun.desktop"
fi

# The unpacked command-line program runs on its own and does its job.
cli=$root/usr/bin/plavun-cli
[ "$("$cli" --version)" = "plavun-cli $version" ] || fail "plavun-cli --version"
mkdir -p "$scratch/tree/Účty"
echo one > "$scratch/tree/Účty/Žltý kôň.txt"
"$cli" -r --children-first --rename "$scratch/tree" > /dev/null || fail "plavun-cli --rename"
[ "$(cat "$scratch/tree/Ucty/Zlty kon.txt")" = one ] || fail "plavun-cli did not rename the tree"

echo "check-deb: $deb is complete and plavun-cli runs"
