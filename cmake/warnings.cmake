# quillmark_warnings: the warnings every target of Quillmark is built with, linked by each
# one. Included by the main project and by the fuzz project.
add_library(quillmark_warnings INTERFACE)
target_compile_options(quillmark_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                                                    -Wconversion -Wsign-conversion)
