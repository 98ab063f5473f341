# quillmark_install_package_docs(PACKAGE COMPONENT): the licence in Debian's machine-readable
# form and the history as Debian keeps it, in share/doc/PACKAGE, for the install rules of
# COMPONENT. Each Debian package carries its own pair.
set(kQuillmarkChangelog ${PROJECT_BINARY_DIR}/changelog.gz)
if(QUILLMARK_INSTALL AND UNIX)
  add_custom_command(OUTPUT ${kQuillmarkChangelog}
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                             > ${kQuillmarkChangelog}
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                     COMMENT "Compressing the changelog")
  add_custom_target(quillmark_changelog ALL DEPENDS ${kQuillmarkChangelog})
endif()

function(quillmark_install_package_docs package component)
  if(QUILLMARK_INSTALL AND UNIX)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${kQuillmarkChangelog}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endif()
endfunction()
