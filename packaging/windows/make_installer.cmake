# Builds the Windows installer, BUILD_DIR/package/Quarnelbox-<VERSION>-setup.exe, with makensis:
#
#   cmake -DBUILD_DIR=... -DVERSION=... -DVERSION_QUAD=a.b.c.d -DPUBLISHER=... -DICON=....ico
#         -DMAKENSIS=... -P make_installer.cmake
#
# The program folder is installed (stripped, as the zip holds it) into BUILD_DIR/installer/files;
# its files are listed into NSIS includes there, so the installer copies exactly these files and
# the uninstaller deletes exactly these, by name, and then only the folders they left empty.
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR VERSION VERSION_QUAD PUBLISHER ICON MAKENSIS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_installer.cmake: ${var} is not set")
  endif()
endforeach()

set(work "${BUILD_DIR}/installer")
set(root "${work}/files")
file(REMOVE_RECURSE "${work}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${root}" --strip
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot install the program folder into ${root}")
endif()

# A name as an NSIS string in double quotes, after PREFIX (taken as it is): $ is NSIS's variable
# sign; Windows names hold no ".
function(nsis_quote out prefix text)
  string(REPLACE "$" "$$" text "${text}")
  if(text MATCHES "[\"\r\n`]")
    message(FATAL_ERROR "make_installer.cmake: a name NSIS cannot carry: ${text}")
  endif()
  set(${out} "\"${prefix}${text}\"" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${root}" LIST_DIRECTORIES false "${root}/*")
file(GLOB_RECURSE entries RELATIVE "${root}" LIST_DIRECTORIES true "${root}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${root}/${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
list(SORT files)
list(SORT folders)

# NSIS lines that leave $R6 at 0 when no folder on the way to FOLDER (a path below $INSTDIR with
# "/"), FOLDER included, is a link: the uninstaller then deletes nothing through a link, whose
# target is not ours.
function(nsis_no_link_on_way out folder)
  set(lines "StrCpy $R6 0\n")
  set(way "")
  string(REPLACE "/" ";" parts "${folder}")
  foreach(part IN LISTS parts)
    if(way STREQUAL "")
      set(way "${part}")
    else()
      set(way "${way}\\${part}")
    endif()
    nsis_quote(quoted "$INSTDIR\\" "${way}")
    string(APPEND lines "Push ${quoted}\nCall un.IsLink\nPop $R5\nIntOp $R6 $R6 | $R5\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(install_lines "")
set(uninstall_lines "")
set(clash_lines "")
set(size 0)
foreach(folder "" ${folders})
  string(REPLACE "/" "\\" windows_folder "${folder}")
  if(folder STREQUAL "")
    set(quoted_target "\"$INSTDIR\"")
  else()
    nsis_quote(quoted_target "$INSTDIR\\" "${windows_folder}")
  endif()
  string(APPEND install_lines "SetOutPath ${quoted_target}\n")
  set(deletes "")
  foreach(file IN LISTS files)
    get_filename_component(parent "${file}" DIRECTORY)
    if(NOT parent STREQUAL folder)
      continue()
    endif()
    string(REPLACE "/" "\\" windows_file "${file}")
    nsis_quote(source "" "${root}/${file}")
    nsis_quote(installed "$INSTDIR\\" "${windows_file}")
    nsis_quote(shown "" "${windows_file}")
    string(APPEND install_lines "File ${source}\n")
    string(APPEND deletes "Delete ${installed}\n")
    string(APPEND clash_lines
      "\${If} $R9 == \"\"\n\${AndIf} \${FileExists} ${installed}\n  StrCpy $R9 ${shown}\n\${EndIf}\n")
    file(SIZE "${root}/${file}" bytes)
    math(EXPR size "${size} + ${bytes}")
  endforeach()
  if(folder STREQUAL "")
    string(APPEND uninstall_lines "${deletes}")
  elseif(NOT deletes STREQUAL "")
    nsis_no_link_on_way(guard "${folder}")
    string(APPEND uninstall_lines "${guard}\${If} $R6 = 0\n${deletes}\${EndIf}\n")
  endif()
endforeach()
# Folders deepest first; RMDir without /r removes one only when it is empty (and a link is kept).
list(REVERSE folders)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  nsis_quote(installed "$INSTDIR\\" "${windows_folder}")
  nsis_no_link_on_way(guard "${folder}")
  string(APPEND uninstall_lines "${guard}\${IfThen} $R6 = 0 \${|} RMDir ${installed} \${|}\n")
endforeach()
file(WRITE "${work}/install_files.nsh" "${install_lines}")
file(WRITE "${work}/uninstall_files.nsh" "${uninstall_lines}")
file(WRITE "${work}/clash_files.nsh" "${clash_lines}")
math(EXPR size_kib "(${size} + 1023) / 1024")

set(output "${BUILD_DIR}/package/Quarnelbox-${VERSION}-setup.exe")
file(MAKE_DIRECTORY "${BUILD_DIR}/package")
execute_process(
  COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8
          "-DVERSION=${VERSION}" "-DVERSION_QUAD=${VERSION_QUAD}" "-DPUBLISHER=${PUBLISHER}"
          "-DICON=${ICON}" "-DOUTFILE=${output}" "-DESTIMATED_SIZE=${size_kib}" "-DLISTS=${work}"
          "${CMAKE_CURRENT_LIST_DIR}/installer.nsi"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "makensis failed")
endif()
message(STATUS "${output}")
