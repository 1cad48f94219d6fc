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
# The browser finds its font itself (platform/web/text_font_web.cpp).
list(FILTER _core EXCLUDE REGEX ".*/text_font_fontconfig\\.cpp$")
file(GLOB _window CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/window/*.cpp)
list(FILTER _window EXCLUDE REGEX ".*_posix\\.cpp$")
file(GLOB _web CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
# The resource table of the page: the title's pictures embedded whole, the
# others as headers, their bytes in late.bin, fetched behind the title.
find_program(PYTHON3 python3 REQUIRED)
set(_late_cpp ${CMAKE_BINARY_DIR}/late/late_pictures.cpp)
file(GLOB _pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.bmp ${CMAKE_SOURCE_DIR}/resources/*.BMP)
add_custom_command(OUTPUT ${_late_cpp} ${SUMIBARA_WEB_DIR}/late.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/late ${SUMIBARA_WEB_DIR}
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/web/late-pictures.py
    ${CMAKE_SOURCE_DIR}/resources/sumibara.rc ${_late_cpp} ${SUMIBARA_WEB_DIR}/late.bin
    LOGO BIWA BACHI BACHIMASK
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web/late-pictures.py ${CMAKE_SOURCE_DIR}/resources/sumibara.rc ${_pictures}
  COMMENT "Splitting the pictures into the title's and the rest")
add_custom_target(web_late_pictures DEPENDS ${_late_cpp} ${SUMIBARA_WEB_DIR}/late.bin)
add_library(web_resources STATIC ${_late_cpp})
add_dependencies(web_resources web_late_pictures)
target_include_directories(web_resources PRIVATE ${CMAKE_SOURCE_DIR})
add_library(plat_core STATIC ${_core})
target_link_libraries(plat_core PUBLIC web_freetype web_resources)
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
  ${CMAKE_SOURCE_DIR}/ezsound/web/kit_web.js ${CMAKE_SOURCE_DIR}/platform/web/web_rest.js)
add_executable(sumibara ${CMAKE_SOURCE_DIR}/main/main_web.cpp)
target_link_libraries(sumibara PRIVATE sumibara_game plat_web ezsound_web)
set(_link -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFILESYSTEM=1 -sMALLOC=emmalloc
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8']"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/font/ipam.ttf@/fonts/ipam.ttf")
# FreeType's source, which freetype.sh unpacked: the auto-hinter's reference
# characters are read from it.
get_filename_component(_freetype_top ${SUMIBARA_FREETYPE_DIR} DIRECTORY)
file(GLOB _freetype_src LIST_DIRECTORIES true ${_freetype_top}/src/freetype-*)
list(FILTER _freetype_src INCLUDE REGEX ".*/freetype-[^/]*$")
if(NOT _freetype_src)
  message(FATAL_ERROR "No FreeType source in ${_freetype_top}/src: run scripts/web/freetype.sh")
endif()
list(GET _freetype_src 0 _freetype_src)
# The font, cut to the characters CP932 holds, in two parts: the game's own
# characters in the package, the rest fetched behind the title.
find_program(PYFTSUBSET pyftsubset REQUIRED)
file(GLOB _texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.cpp ${CMAKE_SOURCE_DIR}/story/*.cpp
  ${CMAKE_SOURCE_DIR}/menus/*.cpp ${CMAKE_SOURCE_DIR}/ranking/*.cpp ${CMAKE_SOURCE_DIR}/round/*.cpp
  ${CMAKE_SOURCE_DIR}/shell/*.cpp ${CMAKE_SOURCE_DIR}/platform/window/*.cpp)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/font/ipam.ttf ${SUMIBARA_WEB_DIR}/fonts/ipam-rest.ttf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font ${SUMIBARA_WEB_DIR}/fonts
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web/cut-font.sh ${SUMIBARA_WEB_FONT}
    ${CMAKE_BINARY_DIR}/font/ipam.ttf ${SUMIBARA_WEB_DIR}/fonts/ipam-rest.ttf ${_freetype_src}
  DEPENDS ${SUMIBARA_WEB_FONT} ${CMAKE_SOURCE_DIR}/scripts/web/cut-font.sh
    ${CMAKE_SOURCE_DIR}/scripts/web/game-chars.py ${_texts}
  COMMENT "Cutting IPAMincho into the game's characters and the rest of CP932's")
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
  set(_out ${SUMIBARA_WEB_DIR}/music/${_opus})
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SUMIBARA_WEB_DIR}/music
    COMMAND ${OPUSENC} --quiet --bitrate ${_rate} ${SUMIBARA_BIN_DIR}/${f} ${_out}
    DEPENDS sumibara_sounds ${SUMIBARA_BIN_DIR}/${f}
    COMMENT "Encoding ${f} as Opus")
  list(APPEND _music ${_out})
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
# Last: the loader and the service worker get the file list and the version,
# and the files their compressed copies.
add_custom_command(OUTPUT ${SUMIBARA_WEB_DIR}/loader.js ${SUMIBARA_WEB_DIR}/sw.js
  COMMAND node ${CMAKE_SOURCE_DIR}/scripts/web/stamp.mjs ${CMAKE_SOURCE_DIR}/platform/web ${SUMIBARA_WEB_DIR}
  DEPENDS ${_page} ${_music} ${SUMIBARA_WEB_DIR}/late.bin ${SUMIBARA_WEB_DIR}/fonts/ipam-rest.ttf
    ${CMAKE_SOURCE_DIR}/scripts/web/stamp.mjs ${CMAKE_SOURCE_DIR}/platform/web/loader.js
    ${CMAKE_SOURCE_DIR}/platform/web/sw.js $<TARGET_FILE:sumibara>
  COMMENT "Stamping the page's file list and version")
add_custom_target(sumibara_web_stamp ALL DEPENDS ${SUMIBARA_WEB_DIR}/loader.js ${SUMIBARA_WEB_DIR}/sw.js)
add_dependencies(sumibara_web_stamp sumibara sumibara_web_page sumibara_web_music sumibara_web_font
  web_late_pictures)
