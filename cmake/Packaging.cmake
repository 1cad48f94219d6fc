# The Debian package of what `cmake --install` puts in place:
#   cmake --build build && (cd build && cpack -G DEB)
# makes sumibara_<version>_<arch>.deb; scripts/package.sh does it all.
if(WIN32)
  return()
endif()

set(SUMIBARA_MAINTAINER "Sumibara team <sumibara@example.org>" CACHE STRING
  "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sumibara)
set(CPACK_PACKAGE_VERSION ${SUMIBARA_VERSION})
set(CPACK_PACKAGE_VENDOR "Sumibara team")
set(CPACK_PACKAGE_CONTACT ${SUMIBARA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "typing game: write the holy text onto the blind priest's body")
set(CPACK_PACKAGE_DESCRIPTION
  "A typing game for players who type Japanese through an input method. The blind
lute-playing priest Sorenji is haunted; type each line of scripture, converted to
kanji, to write it onto one of the sixty parts of his body before the clock runs
out. A short story and one of several endings follow, then a top-ten ranking.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SUMIBARA_MAINTAINER})
# The libraries come from dpkg-shlibdeps (the program and its sound kit);
# the font is read at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-mincho")

include(CPack)
