# GoogleTest for the Windows build. Debian ships no MinGW GoogleTest, only its sources
# (libgtest-dev, /usr/src/googletest), so they are built here with the cross compiler.
# Included right after project() by scripts/windows-test:
#   -DCMAKE_PROJECT_Quillmark_INCLUDE=cmake/windows-googletest.cmake
# find_package(GTest) then finds these targets instead of the host's libraries.
set(QUILLMARK_GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH
    "GoogleTest sources to build for the target")
if(NOT EXISTS ${QUILLMARK_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources at ${QUILLMARK_GOOGLETEST_SOURCE} (libgtest-dev)")
endif()

set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUILLMARK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)  # GoogleTest 1.11 and later name them so themselves
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# find_package looks in this folder before anything else, in module and in config mode.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
     "# GoogleTest was built for the target in this build; its targets exist already.\n")
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake
     "set(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT TRUE)\n")
