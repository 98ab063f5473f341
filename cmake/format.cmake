# format-check: clang-format --dry-run --Werror over every C++ source git tracks, failing on
# the first file that is not formatted as .clang-format says; format: the same files
# formatted in place. Only where the sources are a git checkout and clang-format is there.
find_package(Git QUIET)
find_program(QUILLMARK_CLANG_FORMAT NAMES clang-format-14 clang-format)
if(GIT_FOUND AND QUILLMARK_CLANG_FORMAT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  foreach(mode IN ITEMS check fix)
    if(mode STREQUAL "check")
      set(name format-check)
    else()
      set(name format)
    endif()
    add_custom_target(${name}
      COMMAND ${CMAKE_COMMAND} -D GIT=${GIT_EXECUTABLE} -D CLANG_FORMAT=${QUILLMARK_CLANG_FORMAT}
              -D ROOT=${PROJECT_SOURCE_DIR} -D MODE=${mode}
              -P ${CMAKE_CURRENT_LIST_DIR}/run_clang_format.cmake
      COMMENT "clang-format (${mode}) over the tracked C++ sources"
      VERBATIM)
  endforeach()
endif()
