# Framework tests that read the test package, and the settings-store writer
# that the crash test kills.
include(${CMAKE_SOURCE_DIR}/tests/fixtures/package/package.cmake)
foreach(_t framework_file_saver_test framework_user_defaults_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_TEST_PACKAGE="${QND_TEST_PACKAGE}")
    add_dependencies(${_t} qnd_test_package)
  endif()
endforeach()

add_executable(framework_user_defaults_writer ${CMAKE_CURRENT_LIST_DIR}/user_defaults_writer.cpp)
target_link_libraries(framework_user_defaults_writer PRIVATE qnd_framework)
qnd_warnings(framework_user_defaults_writer)
if(TARGET framework_user_defaults_test)
  add_dependencies(framework_user_defaults_test framework_user_defaults_writer)
  target_compile_definitions(framework_user_defaults_test PRIVATE
    QND_USER_DEFAULTS_WRITER="$<TARGET_FILE:framework_user_defaults_writer>")
endif()

# The billing natives are called with Java strings from an embedded VM.
if(TARGET framework_billing_natives_test)
  target_link_libraries(framework_billing_natives_test PRIVATE JNI::JVM)
endif()
