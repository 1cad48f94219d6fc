# The browser build (emcmake, build-web/): the same game code and the
# platform layer's portable half, behind platform/web/, with the sound kit
# over WebAudio (ezsound/web/) linked in. FreeType comes from Debian's source
# package (scripts/web/freetype.sh), built before this is configured; the
# font and the sounds go into the module's preloaded file system.
# Output in build-web/web/: index.html, page.js, sumibara.{js,wasm,data}.
set(SUMIBARA_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(SUMIBARA_FREETYPE_DIR "${CMAKE_BINARY_DIR}/freetype/install" CACHE PATH
  "FreeType built with emscripten (scripts/web/freetype.sh)")
set(SUMIBARA_WEB_FONT "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf" CACHE FILEPATH
  "The one face of the browser build (IPAMincho)")
if(NOT EXISTS ${SUMIBARA_FREETYPE_DIR}/lib/libfreetype.a)
  message(FATAL_ERROR "No FreeType for the web in ${SUMIBARA_FREETYPE_DIR}: run scripts/web/freetype.sh")
endif()
if(NOT EXISTS ${SUMIBARA_WEB_FONT})
  message(FATAL_ERROR "No IPAMincho at ${SUMIBARA_WEB_FONT} (Debian: fonts-ipafont-mincho)")
endif()
add_library(web_freetype STATIC IMPORTED)
set_target_properties(web_freetype PROPERTIES
  IMPORTED_LOCATION ${SUMIBARA_FREETYPE_DIR}/lib/libfreetype.a
  INTERFACE_INCLUDE_DIRECTORIES ${SUMIBARA_FREETYPE_DIR}/include/freetype2)

include(cmake/host-tools.cmake)
add_subdirectory(resources)
set(SUMIBARA_BIN_DIR ${CMAKE_BINARY_DIR}/files)
add_subdirectory(tools/synth)

# The platform layer: its portable half with FreeType's text (the files
# are the browser's own, in IndexedDB) and the shared window half.
file(GLOB _core CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/freetype/*.cpp ${CMAKE_SOURCE_DIR}/platform/none/*.cpp)
file(GLOB _window CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/window/*.cpp)
list(FILTER _window EXCLUDE REGEX ".*_posix\\.cpp$")
file(GLOB _web CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
add_library(plat_core STATIC ${_core})
target_link_libraries(plat_core PUBLIC web_freetype sumibara_resources)
add_library(plat_web STATIC ${_window} ${_web})
target_link_libraries(plat_web PUBLIC plat_core)

add_library(ezsound_web STATIC ${CMAKE_SOURCE_DIR}/ezsound/web/kit_web.cpp)

add_library(sumibara_game STATIC)
foreach(dir content game sound round story ranking menus pictures shell)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  target_sources(sumibara_game PRIVATE ${_src})
endforeach()
target_link_libraries(sumibara_game PUBLIC plat_core)

# The program. Its loop waits on the page's promises (ASYNCIFY), so every
# call path that may reach a wait is instrumented.
set(_pre ${CMAKE_SOURCE_DIR}/platform/web/web_page.js ${CMAKE_SOURCE_DIR}/platform/web/web_store.js
  ${CMAKE_SOURCE_DIR}/ezsound/web/kit_web.js)
add_executable(sumibara ${CMAKE_SOURCE_DIR}/main/main_web.cpp)
target_link_libraries(sumibara PRIVATE sumibara_game plat_web ezsound_web sumibara_resources)
set(_link -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFILESYSTEM=1 -sMALLOC=emmalloc
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8']"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/font/ipam.ttf@/fonts/ipam.ttf")
# The font, cut to the characters CP932 holds.
find_program(PYFTSUBSET pyftsubset REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/font/ipam.ttf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web/cut-font.sh ${SUMIBARA_WEB_FONT} ${CMAKE_BINARY_DIR}/font/ipam.ttf
  DEPENDS ${SUMIBARA_WEB_FONT} ${CMAKE_SOURCE_DIR}/scripts/web/cut-font.sh
  COMMENT "Cutting IPAMincho to CP932's characters")
add_custom_target(sumibara_web_font DEPENDS ${CMAKE_BINARY_DIR}/font/ipam.ttf)

# Every sound goes as Opus, made here by Debian's encoder: the effects at
# 96 kbit/s, the long tracks at 64, a twentieth of the WAV files' size.
set(_effects CHIMES2.WAV CHORD2.WAV unmei2.WAV GUNSHOT.WAV TESTSND.WAV dram.WAV)
find_program(OPUSENC opusenc REQUIRED)
set(_music "")
foreach(f ${SUMIBARA_SOUND_FILES})
  set(_rate 64)
  if(f IN_LIST _effects)
    set(_rate 96)
  endif()
  string(REGEX REPLACE "\\.[^.]*$" ".opus" _opus ${f})
  set(_out ${CMAKE_BINARY_DIR}/music/${_opus})
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/music
    COMMAND ${OPUSENC} --quiet --bitrate ${_rate} ${SUMIBARA_BIN_DIR}/${f} ${_out}
    DEPENDS sumibara_sounds ${SUMIBARA_BIN_DIR}/${f}
    COMMENT "Encoding ${f} as Opus")
  list(APPEND _music ${_out})
  list(APPEND _link "SHELL:--preload-file ${_out}@/${_opus}")
endforeach()
add_custom_target(sumibara_web_music DEPENDS ${_music})
foreach(p ${_pre})
  list(APPEND _link "SHELL:--pre-js ${p}")
endforeach()
target_link_options(sumibara PRIVATE ${_link})
set_target_properties(sumibara PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUMIBARA_WEB_DIR}
  SUFFIX ".js" LINK_DEPENDS "${_pre};${CMAKE_BINARY_DIR}/font/ipam.ttf")
add_dependencies(sumibara sumibara_sounds sumibara_web_music sumibara_web_font)
# The page around the module.
set(_page "")
foreach(f index.html page.js)
  add_custom_command(OUTPUT ${SUMIBARA_WEB_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/${f} ${SUMIBARA_WEB_DIR}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/${f})
  list(APPEND _page ${SUMIBARA_WEB_DIR}/${f})
endforeach()
# The game's icon, and its dictionary for the players' input methods as
# downloads.
add_custom_command(OUTPUT ${SUMIBARA_WEB_DIR}/sumibara.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/desktop/sumibara.png
    ${SUMIBARA_WEB_DIR}/sumibara.png
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/desktop/sumibara.png)
add_custom_command(OUTPUT ${SUMIBARA_WEB_DIR}/sumibara-mozc.txt ${SUMIBARA_WEB_DIR}/sumibara-msime.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SUMIBARA_WEB_DIR}
  COMMAND make_dictionary ${SUMIBARA_WEB_DIR}/sumibara-mozc.txt ${SUMIBARA_WEB_DIR}/sumibara-msime.txt
  DEPENDS make_dictionary
  COMMENT "The dictionary of the game's lines")
list(APPEND _page ${SUMIBARA_WEB_DIR}/sumibara.png ${SUMIBARA_WEB_DIR}/sumibara-mozc.txt
  ${SUMIBARA_WEB_DIR}/sumibara-msime.txt)
add_custom_target(sumibara_web_page ALL DEPENDS ${_page})
