# Writes the Windows zip's README.txt: HEAD, then what PROGRAM --help says, every line ending
# in CR LF. PROGRAM is a list: an emulator (wine) in front of the program when cross-built.
#   cmake "-D PROGRAM=[wine;]quillmark-cli.exe" -D HEAD=README.head -D OUTPUT=README.txt -P make_readme.cmake
execute_process(COMMAND ${PROGRAM} --help
                OUTPUT_VARIABLE help
                RESULT_VARIABLE status
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${status}): ${errors}")
endif()
file(READ ${HEAD} head)
set(text "${head}${help}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
