; What the first Quarnelbox installer (1.01, the first one made) leaves, for the upgrade tests: the
; program folder in %LOCALAPPDATA%\Programs\Quarnelbox, its uninstaller, the Start menu shortcut
; and its 13 registry values, written as that installer wrote them. Its uninstaller is that one's
; too: it deletes the files by name, the shortcut and the keys, and looks neither for a running
; program nor for links. The test builds it from the new installer's file lists:
;   makensis -DLISTS=BUILD_DIR/installer -DOUTFILE=earlier-setup.exe earlier_install.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor zlib

!define PRODUCT "Quarnelbox"
!define EXE "Quarnelbox.exe"
!define UNINSTALLER "Uninstall Quarnelbox.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define CLASSES "Software\Classes"
!define APP_KEY "${CLASSES}\Applications\${EXE}"
!define OPEN_WITH_KEY "${CLASSES}\*\OpenWithList\${EXE}"
!define VERB_KEY "${CLASSES}\*\shell\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
SilentInstall silent

!include "LogicLib.nsh"

Section
  SetShellVarContext current
  !include "${LISTS}\install_files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 \
                 SW_SHOWNORMAL "" "Split, join, compare and checksum files"
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${APP_KEY}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr HKCU "${OPEN_WITH_KEY}" "" ""
  WriteRegStr HKCU "${VERB_KEY}" "" "Open with ${PRODUCT}"
  WriteRegStr HKCU "${VERB_KEY}" "Icon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${VERB_KEY}\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "1.01"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Quarnelbox developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" 30000
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The new lists ask whether a folder is a link; that uninstaller never did.
Function un.IsLink
  Exch $0
  StrCpy $0 0
  Exch $0
FunctionEnd

Section "Uninstall"
  !include "${LISTS}\uninstall_files.nsh"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${APP_KEY}"
  DeleteRegKey HKCU "${OPEN_WITH_KEY}"
  DeleteRegKey HKCU "${VERB_KEY}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
  DeleteRegKey /ifempty HKCU "${CLASSES}\*\OpenWithList"
  DeleteRegKey /ifempty HKCU "${CLASSES}\*\shell"
  DeleteRegKey /ifempty HKCU "${CLASSES}\*"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
