; The Windows installer: Quarnelbox-<version>-setup.exe, for one user, without administrator
; rights. make_installer.cmake builds it with makensis from the program folder the zip holds, and
; passes the defines below; the file lists it writes make the uninstaller remove exactly the files
; that were installed, never a whole folder.
;
;   VERSION, VERSION_QUAD (four numbers), PUBLISHER, ICON (.ico), OUTFILE, ESTIMATED_SIZE (KiB),
;   LISTS: the folder of install_files.nsh, uninstall_files.nsh, clash_files.nsh, running_files.nsh
;
; What it writes, all under the user's own keys and folders:
;   the program folder (default %LOCALAPPDATA%\Programs\Quarnelbox; /D= chooses another)
;   the Start menu shortcut "Quarnelbox"
;   HKCU\Software\Classes\Applications\Quarnelbox.exe     the program, for "Open with"
;   HKCU\Software\Classes\*\OpenWithList\Quarnelbox.exe   offered for every file type, the default of none
;   HKCU\Software\Classes\*\shell\Quarnelbox              the context-menu verb "Open with Quarnelbox"
;   HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnelbox

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Quarnelbox"
!define EXE "Quarnelbox.exe"
!define UNINSTALLER "Uninstall Quarnelbox.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define CLASSES "Software\Classes"
!define APP_KEY "${CLASSES}\Applications\${EXE}"
!define OPEN_WITH_KEY "${CLASSES}\*\OpenWithList\${EXE}"
!define VERB_KEY "${CLASSES}\*\shell\${PRODUCT}"
; The program keeps the chosen skin here, in its own folder.
!define CONFIG_FILE "quarnelboxconf.txt"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the earlier install is, unless /D= says otherwise.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; $R9: the first of our files that the chosen folder already holds when that folder is not
; Quarnelbox's own (no Quarnelbox.exe in it); empty when there is none. Installing there would
; overwrite another program's file, and uninstalling would then remove it.
Function FindClash
  StrCpy $R9 ""
  ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
    !include "${LISTS}\clash_files.nsh"
  ${EndIf}
FunctionEnd

Function CheckFolder
  Call FindClash
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR already holds $R9 of another program.$\r$\n$\r$\nChoose an empty folder or a folder of its own for ${PRODUCT}."
    Abort
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext current
FunctionEnd

Section "${PRODUCT}"
  SetShellVarContext current
  Call FindClash
  ${If} $R9 != ""
    ; Silent installs reach this without the folder page.
    SetErrorLevel 2
    Abort "$INSTDIR already holds $R9 of another program: nothing was installed."
  ${EndIf}

  ; An earlier install (here or elsewhere) is removed first by its own uninstaller, which keeps
  ; the user's configuration and skins when silent: files an older version had and this one has
  ; not are gone, and the new uninstaller's list is complete.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "Removing the earlier install in $0"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
    ${If} $1 != 0
      SetErrorLevel 2
      Abort "The earlier install in $0 could not be removed: is Quarnelbox running?"
    ${EndIf}
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}

  ClearErrors
  !include "${LISTS}\install_files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; A folder that cannot be made or written (a bad /D= name, a full disk) is no success.
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$INSTDIR\${EXE}"
    SetErrorLevel 2
    Abort "Cannot write the program's files into $INSTDIR."
  ${EndIf}

  ; Started from the Start menu, the program runs in its own folder (SetOutPath above).
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 \
                 SW_SHOWNORMAL "" "Split, join, compare and checksum files"

  ; "Open with" for every file type, as the default of none: the program is listed, no type's
  ; default changes. "%1" is the file's full name, quoted; the program reads its wide command line.
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${APP_KEY}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr HKCU "${OPEN_WITH_KEY}" "" ""
  WriteRegStr HKCU "${VERB_KEY}" "" "Open with ${PRODUCT}"
  WriteRegStr HKCU "${VERB_KEY}" "Icon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${VERB_KEY}\command" "" '"$INSTDIR\${EXE}" "%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; $R9: the first installed program that is running (its file cannot be opened for writing), or empty.
Function un.FindRunning
  StrCpy $R9 ""
  !include "${LISTS}\running_files.nsh"
FunctionEnd

; The skin folders under skins\ that the user added: what is left there once ours are removed,
; each a folder with a skin.txt. $R8: their names, or empty.
Function un.FindOwnSkins
  StrCpy $R8 ""
  FindFirst $0 $1 "$INSTDIR\skins\*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIf} ${FileExists} "$INSTDIR\skins\$1\skin.txt"
      ${If} $R8 == ""
        StrCpy $R8 "$1"
      ${Else}
        StrCpy $R8 "$R8, $1"
      ${EndIf}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
FunctionEnd

Function un.RemoveOwnSkins
  FindFirst $0 $1 "$INSTDIR\skins\*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIf} ${FileExists} "$INSTDIR\skins\$1\skin.txt"
      RMDir /r "$INSTDIR\skins\$1"
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
FunctionEnd

Section "Uninstall"
  ; A running program's files cannot be deleted: removing the rest would leave a broken install
  ; that no uninstall entry names any more.
  running:
  Call un.FindRunning
  ${If} $R9 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$R9 is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY running
    SetErrorLevel 2
    Abort "$R9 is running: nothing was removed."
  ${EndIf}

  ; The installed files by name, as the build listed them: a file someone else put in the folder
  ; stays, and so does the folder then.
  !include "${LISTS}\uninstall_files.nsh"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  DeleteRegKey HKCU "${APP_KEY}"
  DeleteRegKey HKCU "${OPEN_WITH_KEY}"
  DeleteRegKey HKCU "${VERB_KEY}"
  ; The keys above them, only when the install left them empty.
  DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
  DeleteRegKey /ifempty HKCU "${CLASSES}\*\OpenWithList"
  DeleteRegKey /ifempty HKCU "${CLASSES}\*\shell"
  DeleteRegKey /ifempty HKCU "${CLASSES}\*"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; The user's own: the chosen skin and the skins they added. Kept unless they say otherwise
  ; (and always kept when silent, as an upgrade runs this).
  Call un.FindOwnSkins
  StrCpy $R7 ""
  ${If} ${FileExists} "$INSTDIR\${CONFIG_FILE}"
    StrCpy $R7 "your settings (${CONFIG_FILE})"
  ${EndIf}
  ${If} $R8 != ""
    ${If} $R7 != ""
      StrCpy $R7 "$R7 and "
    ${EndIf}
    StrCpy $R7 "$R7the skins you added ($R8)"
  ${EndIf}
  ${If} $R7 != ""
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Remove $R7 as well?" /SD IDNO IDNO keep
    Delete "$INSTDIR\${CONFIG_FILE}"
    Call un.RemoveOwnSkins
    RMDir "$INSTDIR\skins"
  keep:
  ${EndIf}
  RMDir "$INSTDIR"
SectionEnd
