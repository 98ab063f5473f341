# Packages, made by cpack in the build folder. On Linux, cpack -G DEB: quillmark_VERSION_ARCH.deb
# with the desktop program and quillmark-cli, or quillmark-cli_VERSION_ARCH.deb with the
# command line alone when the desktop program is not built (-DQUILLMARK_BUILD_APP=OFF). For
# Windows (the MinGW cross build), cpack: quillmark-cli-VERSION-windows-x86_64.zip with the
# program, its licence and its usage notes.
set(CPACK_PACKAGE_VENDOR Orven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orven <quillmark@orven.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://orven.example/quillmark")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(kPackaging ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(kStaged ${PROJECT_BINARY_DIR}/packaging)
  # Windows users read text with CR LF line breaks.
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${kStaged}/LICENSE.txt NEWLINE_STYLE CRLF)
  configure_file(${kPackaging}/THIRD-PARTY.txt ${kStaged}/THIRD-PARTY.txt NEWLINE_STYLE CRLF)
  configure_file(${kPackaging}/README.txt.in ${kStaged}/README.head @ONLY)
  # README.txt ends with what the built program's --help says, run as ctest would run it
  # (under wine when cross-built), so that the two never differ.
  set(kReadme ${kStaged}/README.txt)
  add_custom_command(OUTPUT ${kReadme}
    COMMAND ${CMAKE_COMMAND} "-D PROGRAM=${CMAKE_CROSSCOMPILING_EMULATOR};$<TARGET_FILE:quillmark-cli>"
            -D HEAD=${kStaged}/README.head -D OUTPUT=${kReadme}
            -P ${kPackaging}/make_readme.cmake
    DEPENDS quillmark-cli ${kStaged}/README.head ${kPackaging}/make_readme.cmake
    COMMENT "Writing README.txt from quillmark-cli --help"
    VERBATIM)
  add_custom_target(quillmark_windows_readme ALL DEPENDS ${kReadme})
  install(FILES ${kStaged}/LICENSE.txt ${kStaged}/THIRD-PARTY.txt ${kReadme} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME quillmark-cli)
  set(CPACK_PACKAGE_FILE_NAME quillmark-cli-${PROJECT_VERSION}-windows-x86_64)
  include(CPack)
  return()
endif()

if(QUILLMARK_BUILD_APP)
  set(CPACK_PACKAGE_NAME quillmark)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "re-indent Classic ASP pages, HTML and VBScript")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
  # Both packages hold quillmark-cli: this one takes the other's place.
  set(CPACK_DEBIAN_PACKAGE_PROVIDES quillmark-cli)
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS quillmark-cli)
  set(CPACK_DEBIAN_PACKAGE_REPLACES quillmark-cli)
else()
  set(CPACK_PACKAGE_NAME quillmark-cli)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "re-indent Classic ASP pages, HTML and VBScript (command line)")
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS quillmark)
endif()
# The long description: what Quillmark is, then what this package holds. cpack reads the two
# files itself (packaging/debian/cpack_options.cmake): quotes do not survive its configuration
# file, and its CPACK_PACKAGE_DESCRIPTION_FILE turns "<" into "&lt;".
set(kDebian ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_QUILLMARK_DESCRIPTION_FILES ${kDebian}/about.txt ${kDebian}/${CPACK_PACKAGE_NAME}.txt)
set(CPACK_PROJECT_CONFIG_FILE ${kDebian}/cpack_options.cmake)

# The copyright file in Debian's machine-readable form, and the history as Debian keeps it.
set(kDocDir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(kChangelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${kChangelog}
                   COMMAND gzip -9nc ${kDebian}/changelog > ${kChangelog}
                   DEPENDS ${kDebian}/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(quillmark_changelog ALL DEPENDS ${kChangelog})
install(FILES ${kDebian}/copyright ${kChangelog} DESTINATION ${kDocDir})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
