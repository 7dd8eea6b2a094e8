#!/usr/bin/env bash
# The installer under Wine as an administrator would run it: installed silently (/S) for
# the user, both programs run from where it put them, the Start-menu entry and the entry
# under installed apps there; then uninstalled silently, and nothing of it left. The
# readme opened in Notepad reads right.
#
#   check-installer.sh SETUP.EXE DRIVER.EXE WINE64 VERSION
#
# Run by ctest from scripts/test-windows, in the run's wine prefix and on its display.
set -euo pipefail
setup=$1
driver=$2
wine64=$3
version=$4

fail() {
    echo "check-installer: $*" >&2
    exit 1
}
run_driver() {
    "$wine64" "$driver" "$@" | tr -d '\r'
}
unix_path() {
    "$wine64" winepath.exe -u "$1" 2>/dev/null | tr -d '\r'
}
windows_value() { # VARIABLE: its value under Wine
    "$wine64" cmd.exe /c echo "%$1%" 2>/dev/null | tr -d '\r'
}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plavun'

local_app_data=$(windows_value LOCALAPPDATA)
install=$(unix_path "$local_app_data\\Programs\\Plavun")
shortcut=$(unix_path "$(windows_value APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Plavun.lnk")
[ ! -e "$install" ] || fail "$install is there before the installation"

"$wine64" "$setup" /S || fail "the installer exited with $?"
for file in Plavun.exe plavun-cli.exe plavun.html CITAJMA.txt LICENCIA.txt uninstall.exe \
    LICENCIE/ICU.txt LICENCIE/mingw-w64.txt LICENCIE/GCC.txt LICENCIE/GPL-3.txt; do
    [ -f "$install/$file" ] || fail "no $file in $install"
done
[ -f "$shortcut" ] || fail "no Start-menu entry ($shortcut)"
listed=$("$wine64" reg query "$key" 2>/dev/null | tr -d '\r')
for value in "DisplayName    REG_SZ    Plavun" "DisplayVersion    REG_SZ    $version" \
    "UninstallString    REG_SZ    \"$local_app_data\\Programs\\Plavun\\uninstall.exe\"" \
    "QuietUninstallString    REG_SZ    \"$local_app_data\\Programs\\Plavun\\uninstall.exe\" /S"; do
    grep -qF "$value" <<<"$listed" || fail "the uninstall entry lacks $value: $listed"
done
echo "check-installer: installed into $local_app_data\\Programs\\Plavun, listed, in the Start menu"

# Both programs from where the installer put them.
said=$("$wine64" "$install/plavun-cli.exe" --version | tr -d '\r')
[ "$said" = "plavun-cli $version" ] || fail "the installed plavun-cli.exe says: $said"
"$wine64" "$install/Plavun.exe" &
window=$!
run_driver wait "Plavun 1.0" 30 || fail "the installed Plavun.exe opened no window"
run_driver close "Plavun 1.0" 5
wait "$window" || fail "the installed Plavun.exe exited with $?"
echo "check-installer: both installed programs run"

# The readme as Notepad shows it.
(cd "$install" && "$wine64" explorer /desktop=Plavun notepad.exe CITAJMA.txt) &
notepad=$!
shown=$(run_driver text Notepad 20 | head -n1) || true
run_driver closeclass Notepad 5 || true
wait "$notepad" 2>/dev/null || true
[ "$shown" = "Plavun $version pre Windows" ] || fail "Notepad shows the readme as: $shown"
echo "check-installer: Notepad reads the readme"

"$wine64" "$install/uninstall.exe" /S || fail "the uninstaller exited with $?"
# The uninstaller runs from a copy of itself, so it may still be at work.
for _ in $(seq 100); do
    [ -e "$install" ] || break
    sleep 0.1
done
[ ! -e "$install" ] || fail "left behind: $(find "$install")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
if "$wine64" reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is left"
fi
echo "check-installer: uninstalled, nothing left"
