# The Windows program: a GUI executable with its runtime linked in. Every
# bitmap and icon the game draws comes from the embedded table; the build
# checks that the program needs no DLL but the system's own.
add_executable(sumibara WIN32 main/main_win32.cpp)

# The icon groups go into the program's own resource section too, so that
# Explorer and the taskbar show group 261 (the first); the pictures stay in
# the embedded table alone. A version block fills the file's properties.
enable_language(RC)
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/sumibara.rc _icon_lines REGEX "^[0-9]+ ICON \"")
if(NOT _icon_lines)
  message(FATAL_ERROR "resources/sumibara.rc names no icon group")
endif()
set(_rc "// Made by the build from resources/sumibara.rc: its icon groups.\n")
set(_icon_files "")
foreach(_line IN LISTS _icon_lines)
  string(REGEX REPLACE "^[0-9]+ ICON \"([^\"]+)\".*" "${CMAKE_SOURCE_DIR}/resources/\\1" _file "${_line}")
  list(APPEND _icon_files "${_file}")
  string(REGEX REPLACE "^([0-9]+) ICON \"([^\"]+)\".*" "\\1 ICON \"${CMAKE_SOURCE_DIR}/resources/\\2\""
         _line "${_line}")
  string(APPEND _rc "${_line}\n")
endforeach()
# The application manifest (resource type 24, id 1): asInvoker, the
# versions of Windows it knows, and its own DPI scaling.
configure_file(${CMAKE_SOURCE_DIR}/platform/win32/sumibara.manifest
               ${CMAKE_BINARY_DIR}/sumibara.exe.manifest @ONLY)
string(APPEND _rc "1 24 \"${CMAKE_BINARY_DIR}/sumibara.exe.manifest\"\n")
string(REPLACE "." "," _version_commas "${SUMIBARA_VERSION}")
string(APPEND _rc "
1 VERSIONINFO
FILEVERSION ${_version_commas},0
PRODUCTVERSION ${_version_commas},0
FILEOS 0x4
FILETYPE 0x1
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"041103A4\"
    BEGIN
      VALUE \"CompanyName\", \"Sumibara team\"
      VALUE \"FileDescription\", \"Sumibara\"
      VALUE \"FileVersion\", \"${SUMIBARA_VERSION}\"
      VALUE \"InternalName\", \"sumibara\"
      VALUE \"LegalCopyright\", \"Copyright (C) Sumibara team\"
      VALUE \"OriginalFilename\", \"sumibara.exe\"
      VALUE \"ProductName\", \"Sumibara\"
      VALUE \"ProductVersion\", \"${SUMIBARA_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x0411, 932
  END
END
")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/sumibara_program.rc CONTENT "${_rc}" @ONLY)
target_sources(sumibara PRIVATE ${CMAKE_BINARY_DIR}/sumibara_program.rc)
# The resource compiler reports no dependencies: a redrawn icon or a new
# manifest must still rebuild the program's resources.
set_source_files_properties(${CMAKE_BINARY_DIR}/sumibara_program.rc PROPERTIES OBJECT_DEPENDS
  "${_icon_files};${CMAKE_BINARY_DIR}/sumibara.exe.manifest")
target_link_libraries(sumibara PRIVATE sumibara_game plat_win32 sumibara_resources)
set_target_properties(sumibara PROPERTIES OUTPUT_NAME sumibara SUFFIX ".exe")
# A player's copy carries no debugging sections (the static runtime's own).
target_link_options(sumibara PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
find_program(SUMIBARA_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump i686-w64-mingw32-objdump objdump)
add_custom_command(TARGET sumibara POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${SUMIBARA_OBJDUMP} -DFILE=$<TARGET_FILE:sumibara>
          "-DIMPORTS=GDI32.dll;USER32.dll;KERNEL32.dll;IMM32.dll;msvcrt.dll" -DEXPORTS=
          -P ${CMAKE_SOURCE_DIR}/cmake/check-pe.cmake
  VERBATIM)
if(TARGET ezsound)
  add_dependencies(sumibara ezsound)
endif()
