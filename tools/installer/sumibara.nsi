; The Windows installer: scripts/package.sh --installer builds it with
; Debian's makensis from the folder the zip is made of.
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSTAGE=folder -DFILES=files.nsh
;            -DICON=icon261.ico -DSIZE_KB=n -DOUTFILE=sumibara-setup.exe sumibara.nsi
; For this user alone, without administrator rights: into
; %LOCALAPPDATA%\Programs\Sumibara unless told otherwise (/D=...), a Start-menu
; shortcut, a desktop one when asked (the page, or /DESKTOP with /S), and an
; uninstaller in Apps & features that removes every file put down here and
; leaves the player's ranking.
Unicode true
; The tests build it faster, with zlib (-DCOMPRESSOR=zlib).
!ifndef COMPRESSOR
  !define COMPRESSOR "/SOLID lzma"
!endif
SetCompressor ${COMPRESSOR}
RequestExecutionLevel user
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

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
FunctionEnd

; Every file this put down, and nothing else: the ranking (ranking.dat, and
; ranking.dat.bad, a copy of a damaged one) stays, beside the program or in
; %APPDATA%\Sumibara; so does the folder while it holds them.
Section "Uninstall"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\ranking.dat.lock"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$APPDATA\Sumibara\ranking.dat.lock"
  RMDir "$APPDATA\Sumibara"
  Delete "$SMPROGRAMS\Sumibara.lnk"
  Delete "$DESKTOP\Sumibara.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
