#!/usr/bin/env bash
# Builds Plavun's Debian package and checks it: configures a release build with the
# /usr prefix and Debian's hardening flags in the folder given as the first argument
# (build-deb by default; further arguments go to cmake), runs cpack -G DEB there,
# checks its control fields and that apt could install it here, unpacks it into a
# scratch root, checks that every file is in place and that the unpacked plavun-cli
# runs and renames a small tree, then runs Debian's checkers: lintian,
# desktop-file-validate and appstreamcli. A checker that is not installed is skipped
# with a note, unless PLAVUN_REQUIRE_CHECKERS=1 (as in CI), which makes that a
# failure. PLAVUN_JOBS bounds the build's parallel jobs (all cores by default). The
# package stays in the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-deb}")
shift || true

fail() {
    echo "check-deb: $*" >&2
    exit 1
}

# The flags a Debian package build uses (dpkg-buildflags): fortified functions, stack
# protector, read-only relocations bound at start. Taken in the source folder, which
# they map to "." in the debugging information.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { (cd "$here" && dpkg-buildflags --get "$1"); }
cmake -S "$here" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release \
    -DPLAVUN_BUILD_TESTS=OFF -DPLAVUN_BUILD_BENCH=OFF -DPLAVUN_SANITIZE=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" "$@"
cmake --build "$build" -j"${PLAVUN_JOBS:-$(nproc)}"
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
    usr/share/metainfo/org.example.plavun.metainfo.xml
    usr/share/man/man1/plavun-cli.1.gz
    usr/share/doc/plavun/copyright
    usr/share/doc/plavun/changelog.gz
)
if [ -f "$here/app/CMakeLists.txt" ]; then
    expected+=(usr/bin/plavun usr/share/man/man1/plavun.1.gz)
    [[ $depends == *libqt6widgets6* ]] || fail "Depends lacks libqt6widgets6: $depends"
fi
[ -f "$here/app/help/plavun.html" ] && expected+=(usr/share/plavun/plavun.html)
for size in 16 32 48 64 128 256; do
    expected+=(usr/share/icons/hicolor/${size}x${size}/apps/plavun.png)
done
expected+=(usr/share/icons/hicolor/scalable/apps/plavun.svg)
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
for page in "$root"/usr/share/man/man1/*.1.gz; do
    name=$(basename "$page" .1.gz)
    zcat "$page" | grep -q '^\.TH '"${name^^}"' 1 .*"Plavun '"$version"'"' ||
        fail "the manual page of $name lacks its header or version"
done
[ "$(zcat "$root/usr/share/doc/plavun/changelog.gz" | sed -n '1s/^plavun (\([^)]*\)).*/\1/p')" = \
    "$version" ] || fail "the changelog's newest entry is not version $version"
grep -q '<release version="'"$version"'"' \
    "$root/usr/share/metainfo/org.example.plavun.metainfo.xml" ||
    fail "the metainfo lists no release $version"
grep -qx 'Categories=Utility;FileTools;' "$root/usr/share/applications/plavun.desktop" ||
    fail "the desktop entry lacks its categories"

# The unpacked command-line program runs on its own and does its job.
cli=$root/usr/bin/plavun-cli
[ "$("$cli" --version)" = "plavun-cli $version" ] || fail "plavun-cli --version"
mkdir -p "$scratch/tree/Účty"
echo one > "$scratch/tree/Účty/Žltý kôň.txt"
"$cli" -r --children-first --rename "$scratch/tree" > /dev/null || fail "plavun-cli --rename"
[ "$(cat "$scratch/tree/Ucty/Zlty kon.txt")" = one ] || fail "plavun-cli did not rename the tree"

# Debian's checkers. Each one that reports a problem fails the check.
checker() {
    if command -v "$1" > /dev/null; then
        return 0
    fi
    [ "${PLAVUN_REQUIRE_CHECKERS:-0}" != 1 ] || fail "$1 is not installed"
    echo "check-deb: $1 is not installed; skipping its check" >&2
    return 1
}
if checker desktop-file-validate; then
    # It prints what it finds but exits 0 on hints; any output is a finding.
    report=$(desktop-file-validate "$root/usr/share/applications/plavun.desktop" 2>&1) ||
        fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
fi
if checker appstreamcli; then
    # --no-net: the screenshot's address is where the project publishes
    # docs/screenshot.png, not something this build can fetch (see docs/packaging.md,
    # AppStream).
    appstreamcli validate --no-net --pedantic --strict \
        "$root/usr/share/metainfo/org.example.plavun.metainfo.xml" ||
        fail "appstreamcli validate rejects the metainfo"
fi
if checker lintian; then
    # No error and no warning; the info and pedantic tags below are the ones the
    # packaging notes in docs/packaging.md explain. Any other tag fails the check.
    allowed=(
        "hardening-no-fortify-functions [usr/bin/plavun-cli]"
        "package-contains-documentation-outside-usr-share-doc [usr/share/plavun/plavun.html]"
    )
    lintian -EvIL +pedantic --fail-on error,warning "$deb" | tee "$build/check-deb-lintian.log" ||
        fail "lintian reports errors or warnings"
    while read -r severity _ hint; do
        case $severity in
        E: | W: | I: | P: | X:) ;;
        *) continue ;;
        esac
        known=0
        for a in "${allowed[@]}"; do
            [ "$hint" != "$a" ] || known=1
        done
        [ $known = 1 ] || fail "lintian: $severity $hint is not explained in docs/packaging.md"
    done < "$build/check-deb-lintian.log"
fi

echo "check-deb: $deb is complete, plavun-cli runs and Debian's checkers accept it"
