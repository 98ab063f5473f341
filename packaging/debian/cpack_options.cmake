# Read by cpack as it makes the Debian packages (CPACK_PROJECT_CONFIG_FILE): each package's
# description, its summary line over the paragraph on Quillmark and the paragraph on what
# the package holds, read from the files CPACK_QUILLMARK_*_FILE name.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Each description begins with its own summary; cpack would put the project's in front.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  file(READ ${CPACK_QUILLMARK_ABOUT_FILE} about)
  foreach(component IN ITEMS CLI APP)
    file(READ ${CPACK_QUILLMARK_${component}_FILE} holds)
    set(CPACK_DEBIAN_${component}_DESCRIPTION
        "${CPACK_QUILLMARK_${component}_SUMMARY}\n${about}\n${holds}")
  endforeach()
endif()
