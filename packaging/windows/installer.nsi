; The Windows installer: Quarnelbox-<version>-setup.exe, for one user, without administrator
; rights. make_installer.cmake builds it with makensis from the program folder the zip holds, and
; passes the defines below; the file lists it writes make the uninstaller remove exactly the files
; that were installed, never a whole folder.
;
;   VERSION, VERSION_QUAD (four numbers), PUBLISHER, ICON (.ico), OUTFILE, ESTIMATED_SIZE (KiB),
;   LISTS: the folder of install_files.nsh, uninstall_files.nsh, clash_files.nsh
;
; Refused, it changes nothing: every check (the folder's name, a file of another program in it,
; a running program of an installed copy) comes before the first file, key or value is written.
;
; What it writes, all under the user's own keys and folders:
;   the program folder (default %LOCALAPPDATA%\Programs\Quarnelbox; /D= chooses another)
;   the Start menu shortcut "Quarnelbox"
;   HKCU\Software\Classes\Applications\Quarnelbox.exe     the program, for "Open with"
;   HKCU\Software\Classes\*\OpenWithList\Quarnelbox.exe   offered for every file type, the default of none
;   HKCU\Software\Classes\*\shell\Quarnelbox              the context-menu verb "Open with Quarnelbox"
;   HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnelbox
;   and the folders above the program folder that it had to make, which the uninstaller removes
;   when they are empty (the uninstall entry's CreatedParentFolders counts them)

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
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---- Shared by the installer and the uninstaller (each gets its own copy, un. for the latter)

; $R9: the first program of the copy of ${PRODUCT} in the folder $R0 that runs (${EXE} or a tool in
; console\), whatever version installed it; empty when none runs. A running program cannot be
; opened for writing, and its files can be neither removed nor replaced. Uses $R1 to $R3.
!macro RUNNING_CHECK FILE SHOWN
  ${If} $R9 == ""
  ${AndIf} ${FileExists} "${FILE}"
    ClearErrors
    FileOpen $R2 "${FILE}" a
    ${If} ${Errors}
      StrCpy $R9 "${SHOWN}"
    ${Else}
      FileClose $R2
    ${EndIf}
  ${EndIf}
!macroend
!macro FIND_RUNNING_FUNCTION UN
Function ${UN}FindRunning
  StrCpy $R9 ""
  !insertmacro RUNNING_CHECK "$R0\${EXE}" "${EXE}"
  FindFirst $R1 $R3 "$R0\console\*.exe"
  ${DoWhile} $R3 != ""
    !insertmacro RUNNING_CHECK "$R0\console\$R3" "console\$R3"
    FindNext $R1 $R3
  ${Loop}
  FindClose $R1
FunctionEnd
!macroend
!insertmacro FIND_RUNNING_FUNCTION ""
!insertmacro FIND_RUNNING_FUNCTION "un."

; Removes the parents of the folder $R0 that an install made, $R4 of them, nearest first, each
; only when it is empty; stops at the first that stays. Uses $1.
!macro REMOVE_MADE_FOLDERS_FUNCTION UN
Function ${UN}RemoveMadeFolders
  StrCpy $1 $R0
  ${DoWhile} $R4 > 0
    ${GetParent} "$1" $1
    ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
    RMDir "$1"
    ${IfThen} ${FileExists} "$1\*.*" ${|} ${ExitDo} ${|}
    IntOp $R4 $R4 - 1
  ${Loop}
FunctionEnd
!macroend
!insertmacro REMOVE_MADE_FOLDERS_FUNCTION ""
!insertmacro REMOVE_MADE_FOLDERS_FUNCTION "un."

; ---- The installer

; Pushes the path PATH as Windows reads it: "." and ".." resolved, "/" made "\", the long-path prefix
; "\\?\" taken off, no "\" at the end.   Push PATH, Call CanonicalPath, Pop PATH
Function CanonicalPath
  Exch $0
  Push $1
  Push $2
  StrCpy $1 $0 8
  ${If} $1 == "\\?\UNC\"
    StrCpy $0 $0 "" 8
    StrCpy $0 "\\$0"
  ${Else}
    StrCpy $1 $0 4
    ${IfThen} $1 == "\\?\" ${|} StrCpy $0 $0 "" 4 ${|}
  ${EndIf}
  System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
  ${If} $2 > 0
  ${AndIf} $2 < ${NSIS_MAX_STRLEN}
    StrCpy $0 $1
  ${EndIf}
  ${Do}
    StrCpy $1 $0 "" -1
    ${IfThen} $1 != "\" ${|} ${ExitDo} ${|}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The folder that /D= names, as typed, into $INSTDIR; $R9: why it is refused, or empty. NSIS
; itself puts the earlier or the default folder in place of a name that is not a full path, as
; if none had been given. It takes the first " /D=" and the whole rest of the line, and leaves it
; out of $CMDLINE: the process's own command line still has it. Uses $0 to $5.
Function TakeRequestedFolder
  StrCpy $R9 ""
  System::Call 'kernel32::GetCommandLineW() w .r5'
  StrLen $1 $5
  StrCpy $2 0
  ${DoWhile} $2 < $1
    StrCpy $0 $5 4 $2
    ${If} $0 S== " /D="
      IntOp $2 $2 + 4
      StrCpy $0 $5 "" $2
      StrCpy $3 $0 2 1
      StrCpy $4 $0 2
      ${If} $3 != ":\"
      ${AndIf} $3 != ":/"
      ${AndIf} $4 != "\\"
        StrCpy $R9 "/D=$0 is not a full folder name: give the folder with its drive, as in /D=C:\Tools\${PRODUCT}."
      ${Else}
        ; NSIS drops from $INSTDIR what a file name cannot hold ("/" among it), so the name is
        ; made canonical first, and refused when Windows could not take it as it is.
        Push $0
        Call CanonicalPath
        Pop $0
        StrLen $3 $0
        StrCpy $2 0
        ${DoWhile} $2 < $3
          StrCpy $4 $0 1 $2
          ${If} $4 == "<"
          ${OrIf} $4 == ">"
          ${OrIf} $4 == '"'
          ${OrIf} $4 == "|"
          ${OrIf} $4 == "?"
          ${OrIf} $4 == "*"
          ${OrIf} $4 == ":"
          ${AndIf} $2 != 1
            StrCpy $R9 "/D=$0 has a character that Windows does not take in a folder name ($4): choose another name."
            ${ExitDo}
          ${EndIf}
          IntOp $2 $2 + 1
        ${Loop}
        ${IfThen} $R9 == "" ${|} StrCpy $INSTDIR $0 ${|}
      ${EndIf}
      ${ExitDo}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
FunctionEnd

; $R9: why installing into $INSTDIR (canonical) is refused, as a sentence, or empty. Nothing
; is written before this has passed. Uses $0 to $2, $R0 to $R3.
Function FindRefusal
  StrCpy $R9 ""
  StrCpy $0 $INSTDIR 2 1
  StrCpy $1 $INSTDIR 2
  StrLen $2 $INSTDIR
  ${If} $0 != ":\"
  ${AndIf} $1 != "\\"
    StrCpy $R9 "$INSTDIR is not a full folder name: choose a folder with its drive, as in C:\Tools\${PRODUCT}."
  ${ElseIf} $2 <= 3
    StrCpy $R9 "$INSTDIR is a drive: choose a folder on it for ${PRODUCT}."
  ${EndIf}

  ; Windows' shell reads a % in a registered command as the start of a parameter: "Open with"
  ; and the verb would name another program than ours.
  ${If} $R9 == ""
    StrLen $1 $INSTDIR
    StrCpy $2 0
    ${DoWhile} $2 < $1
      StrCpy $0 $INSTDIR 1 $2
      ${If} $0 == "%"
        StrCpy $R9 "$INSTDIR has a % in its name, which Windows would read as part of the command that opens files with ${PRODUCT}: choose a folder without %."
        ${ExitDo}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
  ${EndIf}

  ; The folders to make need a folder above them, not a file of that name.
  ${If} $R9 == ""
    StrCpy $0 $INSTDIR
    ${DoUntil} ${FileExists} "$0\*.*"
      ${If} ${FileExists} "$0"
        StrCpy $R9 "$0 is a file, so the folder $INSTDIR cannot be made: choose another folder."
        ${ExitDo}
      ${EndIf}
      ${GetParent} "$0" $0
      ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${Loop}
  ${EndIf}

  ; A file of ours in a folder that is not Quarnelbox's own (no ${EXE} in it) belongs to another
  ; program: installing would replace it, and uninstalling would then remove it.
  ${If} $R9 == ""
  ${AndIfNot} ${FileExists} "$INSTDIR\${EXE}"
    !include "${LISTS}\clash_files.nsh"
    ${If} $R9 == ""
    ${AndIf} ${FileExists} "$INSTDIR\${UNINSTALLER}"
      StrCpy $R9 "${UNINSTALLER}"
    ${EndIf}
    ${If} $R9 != ""
      StrCpy $R9 "$INSTDIR already holds $R9 of another program: choose an empty folder or a folder of its own for ${PRODUCT}."
    ${EndIf}
  ${EndIf}

  ; No program of the copy there, nor of the installed copy elsewhere, may run: the earlier install
  ; is removed, and files replaced, only when none does, whatever version installed it.
  ${If} $R9 == ""
    StrCpy $R0 $INSTDIR
    Call FindRunning
    ${If} $R9 == ""
      ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      ${IfThen} $R0 != "" ${|} Call FindRunning ${|}
    ${EndIf}
    ${IfThen} $R9 != "" ${|} StrCpy $R9 "$R0\$R9 is running: close it, then install again." ${|}
  ${EndIf}
FunctionEnd

; $R4: how many folders above $INSTDIR do not exist yet, which the install makes. Uses $0.
Function CountFoldersToMake
  StrCpy $R4 0
  ${GetParent} "$INSTDIR" $0
  ${DoUntil} ${FileExists} "$0\*.*"
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    IntOp $R4 $R4 + 1
    ${GetParent} "$0" $0
  ${Loop}
FunctionEnd

; Leaving the folder page: a refused folder keeps the user there, with the reason.
Function CheckFolder
  Push $INSTDIR
  Call CanonicalPath
  Pop $INSTDIR
  Call FindRefusal
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONSTOP "$R9"
    Abort
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext current
  Call TakeRequestedFolder
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONSTOP "$R9$\r$\n$\r$\nNothing was installed." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Push $INSTDIR
  Call CanonicalPath
  Pop $INSTDIR
FunctionEnd

Section "${PRODUCT}"
  SetShellVarContext current
  ; Silent installs reach this without the folder page; after it, a program may have been
  ; started since.
  Push $INSTDIR
  Call CanonicalPath
  Pop $INSTDIR
  Call FindRefusal
  ${If} $R9 != ""
    SetErrorLevel 2
    Abort "$R9 Nothing was changed."
  ${EndIf}

  ; An earlier install (here or elsewhere) is removed first by its own uninstaller, which keeps
  ; the user's configuration and skins when silent: files an older version had and this one has
  ; not are gone, and the new uninstaller's list is complete.
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegDWORD $R5 HKCU "${UNINSTALL_KEY}" "CreatedParentFolders"
  ${IfThen} $R5 == "" ${|} StrCpy $R5 0 ${|}
  ${If} $R0 != ""
  ${AndIf} ${FileExists} "$R0\${UNINSTALLER}"
    DetailPrint "Removing the earlier install in $R0"
    ExecWait '"$R0\${UNINSTALLER}" /S _?=$R0' $1
    ${If} $1 != 0
      SetErrorLevel 2
      Abort "The earlier install in $R0 could not be removed: is ${PRODUCT} running?"
    ${EndIf}
    Delete "$R0\${UNINSTALLER}"
    RMDir "$R0"
    ; Its uninstaller, still in its folder then, could not remove the folders above it.
    ${IfNot} ${FileExists} "$R0\*.*"
      StrCpy $R4 $R5
      Call RemoveMadeFolders
    ${EndIf}
  ${EndIf}
  ; The folders above ours that this install makes; where the earlier install was in this very
  ; folder, the ones it made too, while they stand.
  Call CountFoldersToMake
  ${If} $R0 != ""
    Push $R0
    Call CanonicalPath
    Pop $R0
  ${EndIf}
  ${If} $R0 == $INSTDIR
  ${AndIf} $R5 > $R4
    StrCpy $R4 $R5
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
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "CreatedParentFolders" $R4
SectionEnd

; ---- The uninstaller

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Pushes 1 when PATH is a link (a junction or a symbolic link: a reparse point), else 0: its
; target is not ours, and is never entered.   Push PATH, Call un.IsLink, Pop RESULT
Function un.IsLink
  Exch $0
  System::Call 'kernel32::GetFileAttributesW(w r0) i .r0'
  ${If} $0 = -1
    StrCpy $0 0
  ${Else}
    IntOp $0 $0 & 0x400
    ${IfThen} $0 <> 0 ${|} StrCpy $0 1 ${|}
  ${EndIf}
  Exch $0
FunctionEnd

; Removes the folder PATH with all it holds without following a link: a link is removed as a link
; (RMDir, which on Windows takes a folder link away, never what it points to), its target stays.
;   Push PATH, Call un.RemoveTree
Function un.RemoveTree
  Exch $0 ; the folder
  Push $1 ; the search
  Push $2 ; a name in it
  Push $3
  FindFirst $1 $2 "$0\*"
  ${DoWhile} $2 != ""
    ${If} $2 != "."
    ${AndIf} $2 != ".."
      Push "$0\$2"
      Call un.IsLink
      Pop $3
      ${If} $3 = 1
        RMDir "$0\$2"
      ${ElseIf} ${FileExists} "$0\$2\*.*"
        Push "$0\$2"
        Call un.RemoveTree
      ${Else}
        Delete "$0\$2"
      ${EndIf}
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
  RMDir "$0"
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The skins under skins\ that the user added: what is left there once ours are removed, each a
; folder (or a link to one) with a skin.txt. $R8: their names, or empty; none when skins\ itself
; is a link.
Function un.FindOwnSkins
  StrCpy $R8 ""
  Push "$INSTDIR\skins"
  Call un.IsLink
  Pop $0
  ${IfThen} $0 = 1 ${|} Return ${|}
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

; The skins that un.FindOwnSkins found: a link is removed as a link, a folder with what it holds.
Function un.RemoveOwnSkins
  Push "$INSTDIR\skins"
  Call un.IsLink
  Pop $0
  ${IfThen} $0 = 1 ${|} Return ${|}
  FindFirst $0 $1 "$INSTDIR\skins\*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIf} ${FileExists} "$INSTDIR\skins\$1\skin.txt"
      Push "$INSTDIR\skins\$1"
      Call un.IsLink
      Pop $2
      ${If} $2 = 1
        RMDir "$INSTDIR\skins\$1"
      ${Else}
        Push "$INSTDIR\skins\$1"
        Call un.RemoveTree
      ${EndIf}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
FunctionEnd

Section "Uninstall"
  ; A running program's files cannot be deleted: removing the rest would leave a broken install
  ; that no uninstall entry names any more.
  running:
  StrCpy $R0 $INSTDIR
  Call un.FindRunning
  ${If} $R9 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$R9 is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY running
    SetErrorLevel 2
    Abort "$R9 is running: nothing was removed."
  ${EndIf}
  ReadRegDWORD $R4 HKCU "${UNINSTALL_KEY}" "CreatedParentFolders"
  ${IfThen} $R4 == "" ${|} StrCpy $R4 0 ${|}

  ; The installed files by name, as the build listed them: a file someone else put in the folder
  ; stays, and so does the folder then. A folder of ours that is now a link is left as it is, and
  ; nothing is deleted through it.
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
    Push "$INSTDIR\skins"
    Call un.IsLink
    Pop $0
    ${IfThen} $0 = 0 ${|} RMDir "$INSTDIR\skins" ${|}
  keep:
  ${EndIf}
  RMDir "$INSTDIR"
  ; The folders above it that the install made, when it is gone and they are empty. (Run from its
  ; folder, as an upgrade runs it, the uninstaller keeps the folder: the new setup does this then.)
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R0 $INSTDIR
    Call un.RemoveMadeFolders
  ${EndIf}
SectionEnd
