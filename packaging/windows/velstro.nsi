; The velstro installer for 64-bit Windows, built on Linux by makensis.
; cmake/WindowsDistribution.cmake defines VERSION (four numbers), VELSTRO_EXE,
; VELSTRO_CLI_EXE, ICON and OUTFILE.
;
; It puts velstro.exe and velstro-cli.exe in Program Files\velstro, a
; Start-menu entry for all users, and an uninstaller that Windows' list of
; programs knows. /S installs and uninstalls without a question; /D=<dir>
; (last on the command line) installs elsewhere.

; A 64-bit installer for the 64-bit programs: it sees the 64-bit Program
; Files and registry as they are, and needs no 32-bit support in Wine.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velstro"

Name "velstro ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\velstro"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "velstro ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

; The installer's own version resource.
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "velstro"
VIAddVersionKey /LANG=1033 "CompanyName" "Orvane"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) Orvane"
VIAddVersionKey /LANG=1033 "FileDescription" "velstro installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!include "MUI2.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "velstro"
    SetOutPath "$INSTDIR"
    File "/oname=velstro.exe" "${VELSTRO_EXE}"
    File "/oname=velstro-cli.exe" "${VELSTRO_CLI_EXE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\velstro.lnk" "$INSTDIR\velstro.exe" "" "$INSTDIR\velstro.exe" 0 \
        SW_SHOWNORMAL "" "Write new software into the flash ROM of an Orvane device"

    ; Windows' list of programs: name, version, maker, and how to remove it.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "velstro"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Orvane"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velstro.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes exactly what the installer put in place; the folder goes only when
; nothing else is left in it (the user's own files stay).
Section "Uninstall"
    Delete "$SMPROGRAMS\velstro.lnk"
    Delete "$INSTDIR\velstro.exe"
    Delete "$INSTDIR\velstro-cli.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
