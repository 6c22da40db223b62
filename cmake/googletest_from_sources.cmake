# A cross build finds no GoogleTest built for its target: it builds its own
# from the sources Debian ships with libgtest-dev (the googletest package),
# with the cross compiler, and names the libraries as find_package(GTest)
# does. Nothing is downloaded.
set(REPOLL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's sources, which a cross build compiles for its target")
if(NOT EXISTS ${REPOLL_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt)
  repoll_require(FALSE googletest)
endif()

set(BUILD_GMOCK OFF CACHE BOOL "GoogleTest's mocking library, which the tests do not use")
set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest along with repoll")
add_subdirectory(${REPOLL_GTEST_SOURCE_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest
  EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
