; The Windows installer: scripts/package.sh --installer builds it with
; Debian's makensis from the folder the zip is made of.
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSTAGE=folder -DFILES=files.nsh
;            -DICON=icon261.ico -DSIZE_KB=n -DOUTFILE=sumibara-setup.exe sumibara.nsi
; For this user alone, without administrator rights: into
; %LOCALAPPDATA%\Programs\Sumibara unless told otherwise (/D=...), a Start-menu
; shortcut, a desktop one when asked (the page, or /DESKTOP with /S), and an
; uninstaller in Apps & features that removes every file put down here and
; leaves the player's ranking. A folder this user may not write (Program
; Files without administrator rights) is refused before anything is put
; down: with a message on the folder page, with exit code 2 when silent.
; It never asks for elevation: an installer raised to another account would
; put the entry and the shortcuts in that account, not the player's.
; The uninstaller removes the shortcuts and the entry only once every file
; is gone; where it cannot, it says so and exits with code 2.
Unicode true
; The tests build it faster, with zlib (-DCOMPRESSOR=zlib).
!ifndef COMPRESSOR
  !define COMPRESSOR "/SOLID lzma"
!endif
SetCompressor ${COMPRESSOR}
RequestExecutionLevel user
; A file that cannot be written stops the install (Retry or Cancel): a
; skipped file would leave a program that cannot run.
AllowSkipFiles off
ManifestDPIAware true
ManifestSupportedOS all

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sumibara"

Name "Sumibara"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Sumibara"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Sumibara ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Sumibara"
VIAddVersionKey /LANG=0 "FileDescription" "Sumibara Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Sumibara"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\sumibara.exe"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString SecGame ${LANG_JAPANESE} "すみばら"
LangString SecGame ${LANG_ENGLISH} "Sumibara"
LangString SecDesktop ${LANG_JAPANESE} "デスクトップ"
LangString SecDesktop ${LANG_ENGLISH} "Desktop"
LangString DescGame ${LANG_JAPANESE} "ゲーム本体と音。スタートメニューに登録します。"
LangString DescGame ${LANG_ENGLISH} "The game and its sounds, with a Start-menu shortcut."
LangString DescDesktop ${LANG_JAPANESE} "デスクトップにショートカットを作ります。"
LangString DescDesktop ${LANG_ENGLISH} "A shortcut on the desktop."
LangString NotWritable ${LANG_JAPANESE} "このフォルダーには書き込めません:$\r$\n$INSTDIR$\r$\n$\r$\nこのインストーラーはこのユーザーのためだけに入れるもので、管理者の権限を求めません。書き込めるフォルダー (既定は $LOCALAPPDATA\Programs\Sumibara) を選んでください。まだ何も書き込んでいません。"
LangString NotWritable ${LANG_ENGLISH} "This user cannot write to this folder:$\r$\n$INSTDIR$\r$\n$\r$\nThis installer installs for this user alone and asks for no administrator rights. Choose a folder you can write to (the default is $LOCALAPPDATA\Programs\Sumibara). Nothing has been written."
LangString UnNotDone ${LANG_JAPANESE} "次のファイルを削除できませんでした (ゲームが起動中か、このユーザーに削除する権限がありません):$\r$\n$INSTDIR\$R1$\r$\n$\r$\nショートカットとアンインストール情報は残しました。ゲームを終了するか、管理者としてもう一度アンインストールしてください。"
LangString UnNotDone ${LANG_ENGLISH} "This file could not be removed (the game is running, or this user may not remove it):$\r$\n$INSTDIR\$R1$\r$\n$\r$\nThe shortcuts and the uninstall entry are kept. Close the game, or uninstall again as an administrator."

!include "${FILES}"

; Shortcuts show icon group 261, the window's icon (the first group).
Section "$(SecGame)" SecGame
  SectionIn RO
  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Sumibara.lnk" "$INSTDIR\sumibara.exe" "" "$INSTDIR\sumibara.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Sumibara"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Sumibara"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\sumibara.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(SecDesktop)" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Sumibara.lnk" "$INSTDIR\sumibara.exe" "" "$INSTDIR\sumibara.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGame} "$(DescGame)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "$(DescDesktop)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Whether this user may make files in $INSTDIR, asked by making one: a
; folder's attributes say nothing of its access list. $0 is 1 when so. A
; folder made only to ask is taken away again.
Function CheckWritable
  StrCpy $0 0
  StrCpy $1 0
  IfFileExists "$INSTDIR\*.*" +2 0
    StrCpy $1 1
  ClearErrors
  CreateDirectory "$INSTDIR"
  IfErrors done
  ClearErrors
  FileOpen $2 "$INSTDIR\sumibara-setup.probe" w
  IfErrors cleanup
  FileClose $2
  Delete "$INSTDIR\sumibara-setup.probe"
  StrCpy $0 1
  cleanup:
  ${If} $1 == 1
    RMDir "$INSTDIR"
  ${EndIf}
  done:
FunctionEnd

Function DirectoryLeave
  Call CheckWritable
  ${If} $0 != 1
    MessageBox MB_OK|MB_ICONSTOP "$(NotWritable)"
    Abort  ; back to the folder page
  ${EndIf}
FunctionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
  ; Silent, the folder (/D= or the default) is known now: refused here,
  ; before anything is written.
  ${If} ${Silent}
    Call CheckWritable
    ${If} $0 != 1
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; Every file this put down, and nothing else: the ranking (ranking.dat, and
; ranking.dat.bad, a copy of a damaged one) stays, beside the program or in
; %APPDATA%\Sumibara; so does the folder while it holds them.
Section "Uninstall"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\ranking.dat.lock"
  ; A file still there (the game running, no right to the folder): the entry
  ; and the shortcuts stay, so that the uninstall can be run again.
  StrCpy $R1 ""
  !insertmacro FilesLeft $R1
  ${If} $R1 != ""
    MessageBox MB_OK|MB_ICONSTOP "$(UnNotDone)" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$APPDATA\Sumibara\ranking.dat.lock"
  RMDir "$APPDATA\Sumibara"
  Delete "$SMPROGRAMS\Sumibara.lnk"
  Delete "$DESKTOP\Sumibara.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
