; The Windows installer of the Quadrel Series software, built by installer/package.sh:
;   makensis -DBIN=<staged files> -DBANK=<default bank> -DSETTINGS=<settings .nsh> -DVERSION=<x.y.z>
;            -DOUTFILE=<exe> Quadrel.nsi
; Silent use: Setup.exe /S [/D=C:\Some Folder]   and   Uninstall.exe /S
Unicode true
SetCompressor /SOLID lzma
; No file dates in the installer: two builds of one commit give the same bytes.
SetDateSave off
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Quadrel Series"
!define PRODUCT_KEY "SOFTWARE\Torvane Corporation\Quadrel Series"
!define MAKER_KEY "SOFTWARE\Torvane Corporation"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quadrel Series"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define MEDIA_KEY "System\CurrentControlSet\control\MediaResources\Ardel"
; A machine with the card has its kernel driver's service.
!define DRIVER_KEY "SYSTEM\CurrentControlSet\Services\zezar_ud"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_RESERVEFILE_LANGDLL

!include "Texts.nsh"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Torvane Corporation"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) 2026 Torvane Corporation"

; The files of the installation, so the uninstaller takes away these and nothing else
; (the user's own banks and presets beside them stay).
!macro ProgramFiles ACTION
  !insertmacro ${ACTION} "Tessaly.exe"
  !insertmacro ${ACTION} "Ravelo.exe"
  !insertmacro ${ACTION} "QuadrelManager.exe"
  !insertmacro ${ACTION} "Pendrel.dll"
  !insertmacro ${ACTION} "Lumora.dll"
  !insertmacro ${ACTION} "Brisane.dll"
  !insertmacro ${ACTION} "MxMidi32.dll"
!macroend
!macro CardFiles ACTION
  !insertmacro ${ACTION} "VirtualCard.exe"
  !insertmacro ${ACTION} "Ondrix.dll"
!macroend
; The effects console's test sounds, in "Sound Path".
!macro SoundFiles ACTION
  !insertmacro ${ACTION} "o1l.pcm"
  !insertmacro ${ACTION} "o1r.pcm"
  !insertmacro ${ACTION} "o2l.pcm"
  !insertmacro ${ACTION} "o2r.pcm"
  !insertmacro ${ACTION} "ok.pcm"
  !insertmacro ${ACTION} "son1.pcm"
  !insertmacro ${ACTION} "son2.pcm"
  !insertmacro ${ACTION} "son3.pcm"
  !insertmacro ${ACTION} "son4.pcm"
  !insertmacro ${ACTION} "son5.pcm"
!macroend
!macro InstallOne NAME
  File "${BIN}/${NAME}"
!macroend
!macro RemoveOne NAME
  Delete "$INSTDIR\${NAME}"
!macroend
!macro InstallSound NAME
  File "${BIN}/Sounds/${NAME}"
!macroend
!macro RemoveSound NAME
  Delete "$INSTDIR\Sounds\${NAME}"
!macroend

Section "$(SectionPrograms)" SectionPrograms
  SectionIn RO
  ; Start menu entries for every user of the machine.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro ProgramFiles InstallOne
  SetOutPath "$INSTDIR\Banks"
  File "/oname=GM_GS.94b" "${BANK}"
  SetOutPath "$INSTDIR\Presets"
  File "${BIN}/Presets/Default.sfx"
  ; The user's presets start as the factory ones; a file kept from before stays as it is.
  SetOverwrite off
  File "/oname=Zembra.sfx" "${BIN}/Presets/Default.sfx"
  SetOverwrite on
  SetOutPath "$INSTDIR\Sounds"
  !insertmacro SoundFiles InstallSound
  SetOutPath "$INSTDIR"

  ; The settings of a fresh installation (resources/defaults/quadrel-defaults.reg, made
  ; into these lines by reg-to-nsis.sh), the programs named by their installed paths; then
  ; the folders that depend on where the installation is.
  !include "${SETTINGS}"
  WriteRegStr HKLM "${PRODUCT_KEY}\Effects Manager\General" "Data Path" "$INSTDIR\Presets"
  WriteRegStr HKLM "${PRODUCT_KEY}\Effects Manager\General" "Sound Path" "$INSTDIR\Sounds"

  ; At logon the taskbar manager starts the effects console and the bank manager.
  WriteRegStr HKLM "${RUN_KEY}" "Quadrel Series Manager" '"$INSTDIR\QuadrelManager.exe" /BOOTUP'

  ; The programs' own names, the same in every language, so the uninstaller finds them.
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Tessaly Bank Manager.lnk" "$INSTDIR\Tessaly.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Ravelo Effects Console.lnk" "$INSTDIR\Ravelo.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Quadrel Series Manager.lnk" "$INSTDIR\QuadrelManager.exe"

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Torvane Corporation"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Tessaly.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "$(SectionCard)" SectionCard
  SetOutPath "$INSTDIR"
  !insertmacro CardFiles InstallOne
  ; The card's default bank, where its driver names it; the card serves from logon on.
  WriteRegStr HKLM "${MEDIA_KEY}" "Sound" "$INSTDIR\Banks\GM_GS.94b"
  WriteRegStr HKLM "${RUN_KEY}" "Quadrel Virtual Card" '"$INSTDIR\VirtualCard.exe" /BANK "$INSTDIR\Banks\GM_GS.94b"'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} $(DescriptionPrograms)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionCard} $(DescriptionCard)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  !insertmacro MUI_LANGDLL_DISPLAY
  ; The stand-ins are on by default only where no card driver is found.
  ClearErrors
  EnumRegKey $0 HKLM "${DRIVER_KEY}" 0
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionCard}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro ProgramFiles RemoveOne
  !insertmacro CardFiles RemoveOne
  !insertmacro SoundFiles RemoveSound
  Delete "$INSTDIR\Banks\GM_GS.94b"
  Delete "$INSTDIR\Presets\Default.sfx"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only emptied folders go: the user's own banks and presets (Zembra.sfx, made from the
  ; factory file at the first installation) stay where they are.
  RMDir "$INSTDIR\Banks"
  RMDir "$INSTDIR\Presets"
  RMDir "$INSTDIR\Sounds"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}\Tessaly Bank Manager.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Ravelo Effects Console.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Quadrel Series Manager.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  DeleteRegKey HKLM "${PRODUCT_KEY}"
  DeleteRegKey /ifempty HKLM "${MAKER_KEY}"
  DeleteRegValue HKLM "${RUN_KEY}" "Quadrel Series Manager"
  DeleteRegValue HKLM "${RUN_KEY}" "Quadrel Virtual Card"
  DeleteRegValue HKLM "${MEDIA_KEY}" "Sound"
  DeleteRegKey /ifempty HKLM "${MEDIA_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
