; The installer of Plavun for Windows, plavun-<version>-setup.exe, made by makensis from
; the files cmake/WindowsPackage.cmake stages (the same as the zip's). It installs for the
; user who runs it, without administrator rights, into %LOCALAPPDATA%\Programs\Plavun
; (another folder can be chosen, or given as /D=...), puts Plavun into the Start menu and
; lists it under installed apps, with an uninstaller beside the programs. /S installs
; (and uninstall.exe /S removes) without a question.
;
; makensis -DVERSION=1.0.0 -DSTAGE=<staged files> -DOUTFILE=<installer> plavun.nsi

; A 64-bit installer for the 64-bit programs (Debian's NSIS has the amd64 stubs), so it
; runs wherever they do, Wine without its 32-bit part included.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; The files keep the dates of the stage (the commit's time): the installer is the same,
; byte for byte, whenever it is made from the same files.
SetDateSave on

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Plavun"

Name "Plavun ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Plavun"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Plavun ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1051 "ProductName" "Plavun"
VIAddVersionKey /LANG=1051 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "FileDescription" "Inštalácia programu Plavun"
VIAddVersionKey /LANG=1051 "CompanyName" "Plavun developers"
VIAddVersionKey /LANG=1051 "LegalCopyright" "Copyright © ${COPYRIGHT}"

!define MUI_ICON "${STAGE}\plavun.ico"
!define MUI_UNICON "${STAGE}\plavun.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Plavun.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Slovak"

Section "Plavun"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${STAGE}\Plavun.exe"
    File "${STAGE}\plavun-cli.exe"
    File "${STAGE}\plavun.html"
    File "${STAGE}\CITAJMA.txt"
    File "${STAGE}\LICENCIA.txt"
    SetOutPath "$INSTDIR\LICENCIE"
    File "${STAGE}\LICENCIE\*.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Plavun.lnk" "$INSTDIR\Plavun.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Plavun"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Plavun developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Plavun.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Plavun.lnk"
    Delete "$INSTDIR\Plavun.exe"
    Delete "$INSTDIR\plavun-cli.exe"
    Delete "$INSTDIR\plavun.html"
    Delete "$INSTDIR\CITAJMA.txt"
    Delete "$INSTDIR\LICENCIA.txt"
    Delete "$INSTDIR\LICENCIE\*.txt"
    RMDir "$INSTDIR\LICENCIE"
    Delete "$INSTDIR\uninstall.exe"
    ; Only an empty folder goes: what the user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
