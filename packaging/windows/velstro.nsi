; The velstro installer for 64-bit Windows, built on Linux by makensis.
; cmake/WindowsDistribution.cmake defines VERSION (four numbers), VELSTRO_EXE,
; VELSTRO_CLI_EXE, README, LICENSES, ICON and OUTFILE.
;
; It puts velstro.exe, velstro-cli.exe, README.txt and LICENSES.txt in
; Program Files\velstro, a Start-menu entry for all users, and an uninstaller
; that Windows' list of programs knows. /S installs and uninstalls without a
; question; /D=<dir> (last on the command line) installs elsewhere.
;
; An uninstaller started as it is copies itself to the temporary folder, runs
; from there and returns at once; the copy is deleted only at the next
; restart. Given _?=<folder> (last, unquoted) it runs in place instead and
; returns when the removal is done, leaving only itself: scripts use that form
; and delete uninstall.exe and the folder after it (README).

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
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The notices of others' code in the programs: read, not agreed to.
!define MUI_PAGE_HEADER_TEXT "Licences"
!define MUI_PAGE_HEADER_SUBTEXT "Notices of others' code that velstro holds."
!define MUI_LICENSEPAGE_TEXT_TOP "velstro holds parts of others' software, under these terms."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "LICENSES.txt, installed beside the programs, holds the same text."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSES}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "&Run velstro"
!define MUI_FINISHPAGE_RUN_FUNCTION RunFromStartMenu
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

; Through the Start-menu entry, so that velstro starts where it always does.
Function RunFromStartMenu
    ExecShell "" "$SMPROGRAMS\velstro.lnk"
FunctionEnd

Section "velstro"
    SetOutPath "$INSTDIR"
    File "/oname=velstro.exe" "${VELSTRO_EXE}"
    File "/oname=velstro-cli.exe" "${VELSTRO_CLI_EXE}"
    File "/oname=README.txt" "${README}"
    File "/oname=LICENSES.txt" "${LICENSES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The entry starts velstro in the Documents folder of whoever opens it
    ; (the shell expands the variable then): the loader is looked for, and
    ; the file dialog opens, among the user's files, not in Program Files.
    ; The shortcut takes its working folder from $OUTDIR.
    StrCpy $OUTDIR "%USERPROFILE%\Documents"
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
    ; The size the list shows, in KiB.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes exactly what the installer put in place; the folder goes only when
; nothing else is left in it (the user's own files stay). Run in place
; (_?=), it cannot delete its own file, and so leaves the folder too.
Section "Uninstall"
    Delete "$SMPROGRAMS\velstro.lnk"
    Delete "$INSTDIR\velstro.exe"
    Delete "$INSTDIR\velstro-cli.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSES.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
