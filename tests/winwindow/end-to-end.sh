#!/usr/bin/env bash
# Plavun.exe from end to end, as a user meets it, under Wine on a display: a tree with
# diacritics, its path typed into the window and the keys pressed through the X server
# (xdotool), the list and the error boxes read by a driver program, the disk checked after
# the rename, and the program ended with Alt+U.
#
#   end-to-end.sh PLAVUN_EXE DRIVER_EXE WINE64
#
# Run by ctest from scripts/test-windows, which gives it the wine prefix and the display.
# With PLAVUN_SCREENSHOT=FILE.png it also saves a picture of the window with its list.
set -euo pipefail
plavun=$1
driver=$2
wine64=$3

if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
    echo "end-to-end: needs a display (DISPLAY) and xdotool" >&2
    exit 77
fi

tree=$(mktemp -d "${TMPDIR:-/tmp}/plavun-e2e-XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$tree"
}
trap cleanup EXIT
mkdir "$tree/Účty"
echo január >"$tree/Účty/Január.ods"
echo kôň >"$tree/Žltý kôň.txt"
echo caron >"$tree/č.txt"
echo plain >"$tree/c.txt"
echo plain >"$tree/ascii.txt"
wtree=$("$wine64" winepath.exe -w "$tree" 2>/dev/null | tr -d '\r')

fail() {
    echo "end-to-end: $*" >&2
    exit 1
}
run_driver() {
    "$wine64" "$driver" "$@" | tr -d '\r'
}

"$wine64" "$plavun" &
pid=$!
run_driver wait "Plavun 1.0" 30 || fail "the window did not open"

# The keys go to the Wine desktop the window is in, and from there to its focused control.
# (A search can fail when another program's window goes while it looks: it is tried again.)
desktop=
for _ in $(seq 20); do
    desktop=$(xdotool search --name '^Plavun - Wine desktop$' 2>/dev/null | head -n1) || true
    [ -z "$desktop" ] || break
    sleep 0.2
done
[ -n "$desktop" ] || fail "no Wine desktop on $DISPLAY"
xdotool windowfocus --sync "$desktop"
sleep 0.5
xdotool type --delay 10 "$wtree"
xdotool key --delay 100 alt+p alt+s

listed=$(run_driver list "Plavun 1.0" 4 20) || fail "the list does not hold 4 items: $listed"
expected=$(printf '%s\n' "$wtree\\Účty" "$wtree\\Účty\\Január.ods" "$wtree\\Žltý kôň.txt" "$wtree\\č.txt" | sort)
[ "$(sort <<<"$listed")" = "$expected" ] || fail "listed:
$listed
expected:
$expected"
echo "end-to-end: listed the 4 entries with diacritics"

if [ -n "${PLAVUN_SCREENSHOT:-}" ] && command -v import >/dev/null; then
    import -window root "$PLAVUN_SCREENSHOT"
fi

# The rename: the directory first (the file in it then fails, its stored path naming the old
# directory), the conflict č.txt / c.txt fails; each failure in a box of its own.
xdotool key alt+r
boxes=""
for _ in 1 2; do
    box=$(run_driver box 20) || fail "a box was expected; boxes so far: $boxes"
    boxes+="$box"$'\n'
done
run_driver nobox 2 || fail "a third box came up"
grep -qxF "Nemôžem premenovať súbor $wtree\\č.txt|na $wtree\\c.txt" <<<"$boxes" ||
    fail "no box for č.txt: $boxes"
grep -qxF "Nemôžem premenovať súbor $wtree\\Účty\\Január.ods|na $wtree\\Ucty\\Januar.ods" <<<"$boxes" ||
    fail "no box for Január.ods: $boxes"
[ "$(grep -c '^Error$' <<<"$boxes")" = 2 ] || fail "boxes not titled Error: $boxes"
echo "end-to-end: two error boxes, as expected"

[ -f "$tree/Ucty/Január.ods" ] || fail "Účty was not renamed to Ucty"
[ -f "$tree/Zlty kon.txt" ] || fail "Žltý kôň.txt was not renamed"
[ "$(cat "$tree/č.txt")" = caron ] && [ "$(cat "$tree/c.txt")" = plain ] ||
    fail "the conflict changed a file"
echo "end-to-end: renamed on disk as expected"

xdotool key alt+u
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    fail "Alt+U did not end the program"
fi
wait "$pid" || fail "Plavun.exe exited with $?"
pid=
echo "end-to-end: Alt+U ended the program"
