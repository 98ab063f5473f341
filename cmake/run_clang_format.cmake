# Runs clang-format over the C++ sources git tracks under ROOT: MODE check reports each file
# that is not formatted and fails, MODE fix formats them in place. Run by the format-check
# and format targets (cmake/format.cmake):
#   cmake -D GIT=git -D CLANG_FORMAT=clang-format -D ROOT=. -D MODE=check -P run_clang_format.cmake
execute_process(COMMAND ${GIT} ls-files -- *.cpp *.h
                WORKING_DIRECTORY ${ROOT}
                OUTPUT_VARIABLE files
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${ROOT}")
endif()
string(REGEX REPLACE "\n$" "" files "${files}")
string(REPLACE "\n" ";" files "${files}")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "git tracks no C++ source under ${ROOT}")
endif()

if(MODE STREQUAL "check")
  set(options --dry-run --Werror)
elseif(MODE STREQUAL "fix")
  set(options -i)
else()
  message(FATAL_ERROR "MODE is check or fix, not \"${MODE}\"")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --style=file ${options} ${files}
                WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "clang-format: the files above are not formatted; "
                      "cmake --build BUILD --target format formats them")
endif()
message(STATUS "clang-format (${MODE}): ${count} files")
