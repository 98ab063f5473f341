# Packages, made by cpack in the build folder; the top-level project's alone. On Linux,
# cpack -G DEB: quillmark-cli_VERSION_ARCH.deb with the command line and, when the desktop
# program is built, quillmark_VERSION_ARCH.deb with the desktop program, which depends on the
# former (one package a component: cli and app). For Windows (the MinGW cross build), cpack:
# quillmark-cli-VERSION-windows-x86_64.zip with the program, its licence and its usage notes.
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
  if(QUILLMARK_INSTALL)
    install(FILES ${kStaged}/LICENSE.txt ${kStaged}/THIRD-PARTY.txt ${kReadme} DESTINATION .
            COMPONENT cli)
  endif()

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME quillmark-cli)
  set(CPACK_PACKAGE_FILE_NAME quillmark-cli-${PROJECT_VERSION}-windows-x86_64)
  include(CPack)
  return()
endif()

set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(QUILLMARK_BUILD_APP)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quillmark-cli)
set(CPACK_DEBIAN_APP_PACKAGE_NAME quillmark)
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "fonts-liberation")
# The desktop program's package takes the command line from its own package, of the same
# build; shlibdeps adds the libraries.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "quillmark-cli (= ${PROJECT_VERSION})")

# The descriptions: a summary line, what Quillmark is, then what the package holds. cpack reads
# the files itself (packaging/debian/cpack_options.cmake): quotes do not survive its
# configuration file, and its CPACK_PACKAGE_DESCRIPTION_FILE turns "<" into "&lt;".
set(kDebian ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_QUILLMARK_CLI_SUMMARY "re-indent Classic ASP pages, HTML and VBScript (command line)")
set(CPACK_QUILLMARK_APP_SUMMARY "re-indent Classic ASP pages, HTML and VBScript (desktop program)")
set(CPACK_QUILLMARK_ABOUT_FILE ${kDebian}/about.txt)
set(CPACK_QUILLMARK_CLI_FILE ${kDebian}/quillmark-cli.txt)
set(CPACK_QUILLMARK_APP_FILE ${kDebian}/quillmark.txt)
set(CPACK_PROJECT_CONFIG_FILE ${kDebian}/cpack_options.cmake)
include(CPack)
