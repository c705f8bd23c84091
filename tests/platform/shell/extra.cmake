# The embedded-VM test: our probe class compiled by javac into a jar, and the
# VM library linked into that one test only.
include(UseJava)
add_jar(qnd_bridge_probe SOURCES ${CMAKE_CURRENT_LIST_DIR}/java/BridgeProbe.java
        OUTPUT_DIR ${CMAKE_BINARY_DIR}/fixtures)
get_target_property(_qnd_probe_jar qnd_bridge_probe JAR_FILE)
target_link_libraries(shell_embedded_jvm_test PRIVATE JNI::JVM)
target_compile_definitions(shell_embedded_jvm_test PRIVATE QND_PROBE_JAR="${_qnd_probe_jar}")
add_dependencies(shell_embedded_jvm_test qnd_bridge_probe)

include(${CMAKE_SOURCE_DIR}/tests/fixtures/package/package.cmake)
target_compile_definitions(shell_desktop_file_saver_test PRIVATE QND_TEST_PACKAGE="${QND_TEST_PACKAGE}")
add_dependencies(shell_desktop_file_saver_test qnd_test_package)
