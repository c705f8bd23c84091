# The start-up benchmark runs the desktop host against the local world program
# (started through the tests' helper).
target_link_libraries(startup_bench PRIVATE qnd_testsupport)
target_include_directories(startup_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(startup_bench PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>")
add_dependencies(startup_bench harlowtide-desktop qnd_app_package localworld)
