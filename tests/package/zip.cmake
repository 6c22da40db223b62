# The Windows build's ZIP holds the licence and its texts have CR LF line
# ends. Alone:
#   ctest --test-dir build/windows -L package --output-on-failure
find_program(REPOLL_UNZIP unzip)
repoll_require(REPOLL_UNZIP unzip)
add_test(NAME package.ZipHoldsTheLicenceAndCrLfTexts
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/zip_test.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
    ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/zip)
set_tests_properties(package.ZipHoldsTheLicenceAndCrLfTexts PROPERTIES LABELS package TIMEOUT 120)
