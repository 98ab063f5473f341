# Read by cpack as it makes the Debian package (CPACK_PROJECT_CONFIG_FILE): the long
# description from the files CPACK_QUILLMARK_DESCRIPTION_FILES names, one paragraph each.
# cpack puts the summary line in front of it.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "")
  foreach(file IN LISTS CPACK_QUILLMARK_DESCRIPTION_FILES)
    file(READ ${file} paragraph)
    if(CPACK_DEBIAN_PACKAGE_DESCRIPTION)
      string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "\n")
    endif()
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "${paragraph}")
  endforeach()
endif()
