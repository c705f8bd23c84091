# Framework tests that read the test package, and the settings-store writer
# that the crash test kills.
include(${CMAKE_SOURCE_DIR}/tests/fixtures/package/package.cmake)
foreach(_t framework_file_saver_test framework_user_defaults_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_TEST_PACKAGE="${QND_TEST_PACKAGE}")
    add_dependencies(${_t} qnd_test_package)
  endif()
endforeach()
