#!/usr/bin/env bash
# Builds Plavun's Debian packages from debian/ and checks them.
#
#   packaging/check-deb.sh [--reproducible] [--autopkgtest] [FOLDER]
#
# Copies the tree as git has it (tracked files and new ones git does not ignore) into
# FOLDER (build-deb by default) and builds the source package and both binary packages
# there with dpkg-buildpackage; the tests run unless DEB_BUILD_OPTIONS has nocheck.
# Then it checks what came out:
# - the control fields, and that plavun-cli's dependencies, resolved by apt on an
#   empty system, hold no Qt, X or GL package (their count is printed);
# - every file in the package it belongs to, the programs hardened (PIE, RELRO, bind
#   now, stack protector; blhc finds every hardening flag in the build log) and
#   stripped, the versions of debian/changelog, CMake's project and the metainfo alike;
# - the manual pages, English and Slovak (man -L sk): whatis and apropos, in a man-db
#   index of their own, find both programs in both languages by "diacritics",
#   "rename" and "ASCII";
# - lintian (-EvIL +pedantic: no tag at all, but those debian/*lintian-overrides
#   overrides with its reasons), desktop-file-validate and appstreamcli validate;
# - the autopkgtest's scripts (debian/tests) against the packages unpacked into a
#   scratch root: plavun-cli lists, plans, renames and undoes; the window starts
#   offscreen and is driven on a virtual X display.
# With --autopkgtest (as root, with the Debian registry in reach) it makes a minimal
# Debian of this system's release with mmdebstrap and, in it: counts what apt-get
# install ./plavun-cli_*.deb pulls in, and runs autopkgtest itself (the chroot
# server) on both packages, which installs each test's Depends as a user's apt would.
# With --reproducible it builds the packages a second time from another copy of the
# tree, under another build path, umask, time zone, locale, clock (faketime), kernel
# version, home folder and number of jobs, and fails unless every .deb is byte for byte
# the same (diffoscope, where installed, shows what differs).
#
# A checker that is not installed is skipped with a note, unless
# PLAVUN_REQUIRE_CHECKERS=1 (as in CI), which makes that a failure. PLAVUN_JOBS bounds
# the build's parallel jobs (all cores by default); PLAVUN_CMAKE_ARGS goes to CMake.
# Nothing is written outside FOLDER and the system's temporary folder (CI runs it
# with HOME read-only).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
reproducible=0
testbed=0
while [ $# -gt 0 ]; do
    case $1 in
    --reproducible) reproducible=1 ;;
    --autopkgtest) testbed=1 ;;
    *) break ;;
    esac
    shift
done
out=$(realpath -m "${1:-$here/build-deb}")
jobs=${PLAVUN_JOBS:-$(nproc)}

say() { echo "check-deb: $*"; }
fail() {
    echo "check-deb: $*" >&2
    exit 1
}
checker() { # PROGRAM: whether it is installed (else skipped, or a failure in CI)
    if command -v "$1" > /dev/null; then
        return 0
    fi
    [ "${PLAVUN_REQUIRE_CHECKERS:-0}" != 1 ] || fail "$1 is not installed"
    echo "check-deb: $1 is not installed; skipping its check" >&2
    return 1
}

version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
project_version=$(sed -n 's/^project(Plavun VERSION \([^ ]*\).*/\1/p' "$here/CMakeLists.txt")
[ "$version" = "$project_version" ] ||
    fail "debian/changelog's version $version is not CMake's project version $project_version"
grep -q '<release version="'"$version"'"' "$here/packaging/org.example.plavun.metainfo.xml" ||
    fail "the metainfo lists no release $version"

scratch=$(mktemp -d)
cleanup() {
    rm -rf "$scratch"
}
trap cleanup EXIT
# Where the builds use ccache (CMAKE_CXX_COMPILER_LAUNCHER=ccache), it takes both
# builds' paths relative to FOLDER, so that the second build finds the first one's
# compiles, and leaves the locale out of its key (the compiler speaks English here
# whatever the locale).
if command -v ccache > /dev/null; then
    export CCACHE_BASEDIR=$out
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}locale
fi

# copy_tree DESTINATION [TAR OPTION...]: the tree as git has it, or, outside a git
# checkout, the folder without the build folders; the options go to the tar that
# unpacks it.
copy_tree() {
    local destination=$1
    shift
    rm -rf "$destination"
    mkdir -p "$destination"
    if git -C "$here" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        (cd "$here" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do
                if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
            done | tar --null -T - -cf -) | tar -C "$destination" "$@" -xf -
    else
        tar -C "$here" --exclude='./build*' --exclude='./_install*' -cf - . |
            tar -C "$destination" "$@" -xf -
    fi
}

# build SOURCE-FOLDER LOG [COMMAND PREFIX...]: dpkg-buildpackage in the folder, its
# output in LOG; the packages land beside the folder.
build() {
    local source=$1 log=$2
    shift 2
    say "building in $source (log: $log)"
    # The log opens as a build daemon's does, with the options and the number of
    # jobs: blhc pairs each "Building CXX object" line with its compiler command
    # within twice that many commands (10 when the log does not say), and with many
    # jobs the command can come later than that.
    echo "DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" > "$log"
    if ! (cd "$source" && "$@" dpkg-buildpackage -us -uc -j"$jobs") >> "$log" 2>&1; then
        tail -n 60 "$log" >&2
        fail "dpkg-buildpackage failed (see $log)"
    fi
}

# The packages from earlier runs go; the build of the first land in FOLDER itself.
rm -rf "$out/second"
rm -f "$out"/plavun*_"$version"*
mkdir -p "$out"
source_a=$out/plavun-$version
copy_tree "$source_a"
(cd "$source_a" && dpkg-checkbuilddeps) ||
    fail "the Build-Depends are not installed (apt-get build-dep ./ installs them)"
# The first build: the time zone and the locale of a build daemon, umask 022.
(umask 022 && TZ=UTC LC_ALL=C.UTF-8 LANGUAGE= build "$source_a" "$out/build.log")

cli_deb=$out/plavun-cli_${version}_$(dpkg --print-architecture).deb
window_deb=$out/plavun_${version}_$(dpkg --print-architecture).deb
for deb in "$cli_deb" "$window_deb"; do
    [ -f "$deb" ] || fail "no $deb"
done
say "built $(cd "$out" && echo plavun*.deb)"

# The control fields.
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$cli_deb" "$window_deb"; do
    [ "$(field "$deb" Version)" = "$version" ] || fail "$deb: version"
    [ "$(field "$deb" Section)" = utils ] || fail "$deb: section"
    [ -n "$(field "$deb" Maintainer)" ] || fail "$deb: no maintainer"
done
cli_depends=$(field "$cli_deb" Depends)
window_depends=$(field "$window_deb" Depends)
for lib in libc6 libstdc++6 libicu; do
    [[ $cli_depends == *"$lib"* ]] || fail "plavun-cli's Depends lack $lib: $cli_depends"
done
[[ $cli_depends != *qt* ]] || fail "plavun-cli depends on Qt: $cli_depends"
[[ $window_depends == *"plavun-cli (= $version)"* ]] ||
    fail "plavun does not depend on plavun-cli (= $version): $window_depends"
[[ $window_depends == *libqt6widgets6* ]] || fail "plavun's Depends lack libqt6widgets6"

# What installing plavun-cli pulls in on a system that has nothing yet (apt resolves
# the dependencies against an empty package status; nothing is installed).
if [ -n "$(find /var/lib/apt/lists -name '*Packages*' -print -quit 2> /dev/null)" ]; then
    closure() { # DEB...: the packages apt would install with them, on an empty system
        : > "$scratch/empty-status"
        apt-get install -s -q -o Dir::State::status="$scratch/empty-status" \
            -o Debug::NoLocking=1 -o APT::Install-Recommends=0 "$@" > "$scratch/apt.out" 2>&1 ||
            fail "apt cannot resolve $*: $(tail -n 5 "$scratch/apt.out")"
        sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$scratch/apt.out" | sort
    }
    closure "$cli_deb" > "$out/plavun-cli.closure"
    if grep -E '(qt|libx|xorg|mesa|libgl|libegl|wayland|libdrm|fontconfig)' "$out/plavun-cli.closure"; then
        fail "plavun-cli pulls in the packages above"
    fi
    closure "$cli_deb" "$window_deb" > "$out/plavun.closure"
    say "on an empty system, plavun-cli pulls in $(($(wc -l < "$out/plavun-cli.closure") - 1)) packages" \
        "($(grep -v '^plavun-cli$' "$out/plavun-cli.closure" | tr '\n' ' '| sed 's/ $//')), none of" \
        "Qt, X or GL; plavun with it $(($(wc -l < "$out/plavun.closure") - 2))"
else
    [ "${PLAVUN_REQUIRE_CHECKERS:-0}" != 1 ] || fail "apt has no package lists (apt-get update)"
    echo "check-deb: apt has no package lists; the dependencies are not resolved" >&2
fi

# Both packages unpacked into one scratch root, as installed together.
root=$scratch/root
for deb in "$cli_deb" "$window_deb"; do
    dpkg-deb -x "$deb" "$root"
done
contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$'; }
expect_files() { # DEB FILE...: the package holds each file, not empty
    local deb=$1 file
    shift
    for file in "$@"; do
        grep -qxF "$file" <<< "$(contents "$deb")" || fail "missing from $(basename "$deb"): $file"
        [ -s "$root$file" ] || fail "empty in $(basename "$deb"): $file"
    done
}
expect_files "$cli_deb" /usr/bin/plavun-cli /usr/share/man/man1/plavun-cli.1.gz \
    /usr/share/man/sk/man1/plavun-cli.1.gz /usr/share/locale/sk/LC_MESSAGES/plavun-cli.mo \
    /usr/share/bash-completion/completions/plavun-cli \
    /usr/share/zsh/vendor-completions/_plavun-cli \
    /usr/share/doc/plavun-cli/copyright /usr/share/doc/plavun-cli/changelog.gz
icons=()
for size in 16 32 48 64 128 256; do
    icons+=(/usr/share/icons/hicolor/${size}x${size}/apps/plavun.png)
done
expect_files "$window_deb" /usr/bin/plavun /usr/share/man/man1/plavun.1.gz \
    /usr/share/man/sk/man1/plavun.1.gz \
    /usr/share/plavun/plavun.html /usr/share/applications/plavun.desktop \
    /usr/share/metainfo/org.example.plavun.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/plavun.svg "${icons[@]}" \
    /usr/share/doc/plavun/copyright /usr/share/doc/plavun/changelog.gz
# plavun-cli holds nothing of the window's.
if contents "$cli_deb" | grep -E '/(icons|applications|metainfo|plavun)(/|$)|/bin/plavun$'; then
    fail "plavun-cli holds the window's files above"
fi
[ "$(zcat "$root/usr/share/doc/plavun-cli/changelog.gz" | sed -n '1s/^plavun (\([^)]*\)).*/\1/p')" = \
    "$version" ] || fail "the installed changelog's newest entry is not version $version"
grep -qx 'Categories=Utility;FileTools;' "$root/usr/share/applications/plavun.desktop" ||
    fail "the desktop entry lacks its categories"

# The programs: hardened and stripped. blhc reads the build log for the flags.
for program in usr/bin/plavun-cli usr/bin/plavun; do
    elf=$root/$program
    [ -x "$elf" ] || fail "/$program is not executable"
    header=$(readelf -h "$elf")
    dynamic=$(readelf -d "$elf")
    segments=$(readelf -lW "$elf")
    sections=$(readelf -SW "$elf")
    [[ $header == *"DYN (Position-Independent Executable file)"* ]] || fail "/$program is no PIE"
    [[ $segments == *GNU_RELRO* ]] || fail "/$program has no RELRO"
    [[ $dynamic == *BIND_NOW* || $dynamic == *"Flags: NOW"* ]] || fail "/$program is not bound now"
    [[ $(readelf --dyn-syms -W "$elf") == *__stack_chk_fail* ]] || fail "/$program has no stack protector"
    for section in .symtab .debug_info .comment; do
        [[ $sections != *" $section "* ]] || fail "/$program is not stripped ($section)"
    done
    if [[ $(ldd "$elf") == *"not found"* ]]; then
        fail "/$program needs a library that is not installed: $(ldd "$elf" | grep 'not found')"
    fi
done
if checker blhc; then
    blhc --line-numbers "$out/build.log" > "$out/blhc.log" 2>&1 ||
        fail "blhc finds hardening flags missing in the build: $(head -20 "$out/blhc.log")"
fi

# The manual pages, English and Slovak: their header and version, and the whatis line
# that whatis and apropos find them by in each language, in a man-db index built in
# the scratch folder.
for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/sk/man1/*.1.gz; do
    name=$(basename "$page" .1.gz)
    grep -q '^\.TH '"${name^^}"' 1 .*"Plavun '"$version"'"' <<< "$(zcat "$page")" ||
        fail "the manual page of $name lacks its header or version"
done
if checker mandb; then
    mkdir -p "$scratch/man-cache"
    printf 'MANDATORY_MANPATH %s\nMANDB_MAP %s %s\n' "$root/usr/share/man" \
        "$root/usr/share/man" "$scratch/man-cache" > "$scratch/man.conf"
    mandb -C "$scratch/man.conf" -c -q "$root/usr/share/man" ||
        fail "mandb cannot index the manual pages"
    for language in en sk; do
        for word in diacritics rename ASCII; do
            found=$(MANPATH=$root/usr/share/man apropos -L $language -C "$scratch/man.conf" "$word" 2> /dev/null |
                awk '{ print $1 }' | sort -u | tr '\n' ' ')
            [ "$found" = "plavun plavun-cli " ] ||
                fail "apropos -L $language $word finds \"$found\", not plavun and plavun-cli"
        done
        for name in plavun plavun-cli; do
            grep -q "^$name (1) " <<< "$(MANPATH=$root/usr/share/man whatis -L $language -C "$scratch/man.conf" "$name")" ||
                fail "whatis -L $language $name"
        done
    done
    # man -L sk shows the Slovak page, man the English one.
    for name in plavun plavun-cli; do
        [ "$(MANPATH=$root/usr/share/man man -L sk -C "$scratch/man.conf" -w "$name")" = \
            "$root/usr/share/man/sk/man1/$name.1.gz" ] || fail "man -L sk $name finds no Slovak page"
        [ "$(MANPATH=$root/usr/share/man man -L en -C "$scratch/man.conf" -w "$name")" = \
            "$root/usr/share/man/man1/$name.1.gz" ] || fail "man -L en $name finds no English page"
    done
fi

# Debian's checkers. Each one that reports a problem fails the check.
if checker desktop-file-validate; then
    # It prints what it finds but exits 0 on hints; any output is a finding.
    report=$(desktop-file-validate "$root/usr/share/applications/plavun.desktop" 2>&1) ||
        fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
fi
if checker appstreamcli; then
    # --no-net: the screenshot's address is where the project publishes
    # docs/screenshot.png, not something this build can fetch (see docs/packaging.md).
    appstreamcli validate --no-net --pedantic --strict \
        "$root/usr/share/metainfo/org.example.plavun.metainfo.xml" ||
        fail "appstreamcli validate rejects the metainfo"
fi
if checker lintian; then
    # The source package, both binary packages and their debugging symbols: no tag at
    # all, of any severity. debian/*lintian-overrides holds the few that do not apply,
    # each with its reason; overridden tags are listed in the log.
    changes=("$out"/plavun_"${version}"_*.changes)
    lintian -EvIL +pedantic --show-overrides --fail-on error,warning "${changes[0]}" \
        > "$out/lintian.log" 2>&1 ||
        fail "lintian reports errors or warnings: $(grep -E '^[EW]:' "$out/lintian.log")"
    if grep -E '^[EWIPX]: ' "$out/lintian.log" >&2; then
        fail "lintian reports the tags above"
    fi
    say "lintian: no tags; overridden: $(grep -c '^O: ' "$out/lintian.log" || true)"
fi

# The autopkgtest's scripts against the unpacked programs (the libraries are this
# system's), each in a temporary folder of its own.
for test in cli window; do
    depends=$(sed -n "/^Tests: $test\$/,/^\$/s/^Depends: //p" "$here/debian/tests/control")
    if [ $test = window ]; then
        checker xvfb-run || continue
        checker xdotool || continue
    fi
    mkdir -p "$scratch/autopkgtest-$test"
    say "autopkgtest $test (Depends: $depends)"
    PATH=$root/usr/bin:$PATH AUTOPKGTEST_TMP=$scratch/autopkgtest-$test \
        sh "$here/debian/tests/$test" || fail "the autopkgtest $test fails"
done

if [ $testbed = 1 ]; then
    # A minimal Debian (mmdebstrap's minbase, from this system's apt sources) in which
    # autopkgtest installs the packages and each test's Depends and runs the tests;
    # mmdebstrap mounts what the chroot needs while its hooks run and unmounts it, and
    # keeps nothing afterwards.
    if [ "$(id -u)" != 0 ]; then
        [ "${PLAVUN_REQUIRE_CHECKERS:-0}" != 1 ] || fail "--autopkgtest needs root"
        echo "check-deb: --autopkgtest needs root; skipped" >&2
    elif checker mmdebstrap && checker autopkgtest; then
        . /etc/os-release
        mapfile -t mirrors < <(apt-get indextargets --format \
            'deb $(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' | sort -u)
        say "autopkgtest in a minimal Debian $VERSION_CODENAME (mmdebstrap, log: $out/autopkgtest.log)"
        rm -rf "$out/autopkgtest"
        # The hook that runs in the made system ($1, with /proc and /dev mounted); the
        # paths are written into it quoted for sh.
        quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
        {
            echo 'set -eu'
            echo "out=$(quote "$out") cli=$(quote "$cli_deb") window=$(quote "$window_deb")"
            # The tests need debian/ alone, not the whole tree.
            mkdir -p "$scratch/tests-tree"
            cp -a "$source_a/debian" "$scratch/tests-tree/"
            echo "source=$(quote "$scratch/tests-tree")"
            cat << 'HOOK'
root=$1
mkdir -p "$root/tmp/debs"
cp "$cli" "$window" "$root/tmp/debs/"
cli_in=/tmp/debs/$(basename "$cli") window_in=/tmp/debs/$(basename "$window")
# As a user's apt-get does it: with the recommended packages.
apt() { chroot "$root" apt-get install -s -q -o APT::Install-Recommends=1 "$@"; }
apt "$cli_in" > "$out/testbed-plavun-cli.apt"
apt "$cli_in" "$window_in" > "$out/testbed-plavun.apt"
autopkgtest --output-dir "$out/autopkgtest" "$cli" "$window" "$source/" -- chroot "$root"
HOOK
        } > "$scratch/testbed-hook"
        if ! mmdebstrap --variant=minbase --mode=root --quiet "$VERSION_CODENAME" /dev/null \
            "${mirrors[@]}" --customize-hook="sh $scratch/testbed-hook \"\$1\"" \
            > "$out/autopkgtest.log" 2>&1; then
            tail -n 40 "$out/autopkgtest.log" >&2
            fail "autopkgtest fails in the minimal Debian (see $out/autopkgtest.log)"
        fi
        sed 's/^/check-deb: autopkgtest: /' "$out/autopkgtest/summary"
        grep -E '^Inst ' "$out/testbed-plavun-cli.apt" | cut -d' ' -f2 > "$out/testbed-plavun-cli.closure"
        if grep -E '(qt|libx|xorg|mesa|libgl|libegl|wayland|libdrm|fontconfig)' \
            "$out/testbed-plavun-cli.closure"; then
            fail "apt-get install ./plavun-cli_*.deb pulls in the packages above"
        fi
        say "in a minimal Debian, apt-get install ./plavun-cli_*.deb installs" \
            "$(wc -l < "$out/testbed-plavun-cli.closure") packages:" \
            "$(tr '\n' ' ' < "$out/testbed-plavun-cli.closure")(no Qt, X or GL); both" \
            "packages $(grep -c '^Inst ' "$out/testbed-plavun.apt")"
    fi
fi

if [ $reproducible = 1 ]; then
    # The second build, from another copy of the tree: another path (deeper; without
    # a space, for which dpkg-buildflags would leave out the flags that map the build
    # path away), every file's time the time of the copy, umask 002, the time zone 14
    # hours east, a Slovak locale (made in the scratch folder where the system has
    # none), the clock a year and a day ahead, the kernel version of 2.6, another home
    # folder and another number of jobs. Its compiles come from ccache where the
    # first build made them: ccache's key holds the preprocessed source (or the
    # source and its headers), the compiler and its options, so a compile that would
    # come out differently (a __DATE__, a path) is compiled again.
    source_b="$out/second/build/path/plavun-$version"
    (umask 002 && copy_tree "$source_b" --touch)
    locale=sk_SK.UTF-8
    variation=(env TZ=XYZ-14 LANGUAGE=sk HOME="$out/second/home")
    mkdir -p "$out/second/home"
    if ! grep -qix 'sk_SK.utf-\?8' <<< "$(locale -a 2> /dev/null)"; then
        mkdir -p "$scratch/locale"
        localedef -i sk_SK -f UTF-8 "$scratch/locale/$locale" > /dev/null 2>&1 || true
        if [ -e "$scratch/locale/$locale/LC_CTYPE" ]; then
            variation+=(LOCPATH="$scratch/locale")
        else
            say "no Slovak locale can be made; the second build runs in the C locale"
            locale=C
        fi
    fi
    variation+=(LC_ALL=$locale)
    if checker faketime; then
        # Not ccache itself: it would take its own temporary files, with their true
        # times, for a year old and remove them under the other compiles' feet.
        variation+=(FAKETIME_SKIP_CMDS=ccache faketime -f '+366d')
    fi
    variation+=(setarch "$(uname -m)" --uname-2.6)
    jobs_a=$jobs
    jobs=$((jobs > 1 ? jobs - 1 : 2))
    (umask 002 && build "$source_b" "$out/second/build.log" "${variation[@]}")
    jobs=$jobs_a
    differ=0
    for a in "$out"/plavun*.deb; do
        [ -e "$a" ] || continue
        b="$(dirname "$source_b")/$(basename "$a")"
        if cmp -s "$a" "$b"; then
            say "reproducible: $(basename "$a")"
        else
            differ=1
            echo "check-deb: $(basename "$a") differs between the two builds" >&2
            if command -v diffoscope > /dev/null; then
                diffoscope --text "$out/second/$(basename "$a").diffoscope.txt" "$a" "$b" > /dev/null || true
                head -n 80 "$out/second/$(basename "$a").diffoscope.txt" >&2
            fi
        fi
    done
    [ $differ = 0 ] || fail "the packages are not reproducible"
fi

say "plavun-cli and plavun $version are complete, their tests pass and Debian's checkers accept them"
