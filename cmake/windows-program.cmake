# The Windows program: a GUI executable with its runtime linked in. Every
# bitmap and icon comes from the embedded table, once; the build checks that
# the program needs no DLL but the system's own.
add_executable(sumibara WIN32 platform/win32/main_win32.cpp)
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
