; The Windows installer: the programs into Program Files, a Start-menu entry
; for the window, an entry in Add/Remove Programs and an uninstaller that
; takes all of it away again. scripts/package-windows runs makensis with
; PACKAGE_NSH, the build's package/package.nsh (version, files, icon, WIN64
; for a 64-bit build, WINDOW when vantrel.exe is built), and OUTFILE.
Unicode true
!include "${PACKAGE_NSH}"
!ifdef WIN64
  ; A 64-bit installer, so that it writes the 64-bit registry and folders.
  Target amd64-unicode
  !define PROGRAMS_FOLDER "$PROGRAMFILES64"
!else
  !define PROGRAMS_FOLDER "$PROGRAMFILES"
!endif
!ifdef WINDOW
  !define MAIN_PROGRAM "vantrel.exe"
!else
  !define MAIN_PROGRAM "vantrel-track.exe"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"

Name "Vantrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAMS_FOLDER}\Vantrel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${ICON}"
UninstallIcon "${ICON}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 ProductName "Vantrel"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileDescription "Vantrel ${VERSION} setup"
VIAddVersionKey /LANG=1033 CompanyName "Vantrel"
VIAddVersionKey /LANG=1033 LegalCopyright "Vantrel developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro UseMachineViews
  SetShellVarContext all
  !ifdef WIN64
    SetRegView 64
  !endif
!macroend

Function .onInit
  !insertmacro UseMachineViews
FunctionEnd

Function un.onInit
  !insertmacro UseMachineViews
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  !ifdef WINDOW
    File "${FILES}/vantrel.exe"
  !endif
  File "${FILES}/vantrel-track.exe"
  File "${FILES}/vantrel-script-host.exe"
  File "${FILES}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  !ifdef WINDOW
    CreateShortcut "$SMPROGRAMS\Vantrel.lnk" "$INSTDIR\vantrel.exe" "" "$INSTDIR\vantrel.exe" 0
  !endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vantrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vantrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Vantrel.lnk"
  Delete "$INSTDIR\vantrel.exe"
  Delete "$INSTDIR\vantrel-track.exe"
  Delete "$INSTDIR\vantrel-script-host.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
