# The fuzz targets and the reference model they check the engine against, for the fuzz
# project (libFuzzer) and for the main build, which replays their seed and regression files
# as a test. Every fuzz/NAME_fuzz.cpp is a target, its files in fuzz/corpus/NAME. Needs
# quillmark::engine and quillmark_warnings; sets QUILLMARK_FUZZ_TARGETS to the NAMEs.
file(GLOB kFuzzSources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
set(QUILLMARK_FUZZ_TARGETS "")
foreach(source IN LISTS kFuzzSources)
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  list(APPEND QUILLMARK_FUZZ_TARGETS ${name})
endforeach()

add_library(quillmark_reference_model STATIC ${CMAKE_CURRENT_LIST_DIR}/reference_model.cpp)
target_link_libraries(quillmark_reference_model PUBLIC quillmark::engine PRIVATE quillmark_warnings)
