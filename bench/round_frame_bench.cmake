# The round-screen benchmark reads the package (in-room HUD, particles) and
# copies a sample room's unpacked bundle from the package's staging folder.
target_compile_definitions(round_frame_bench PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}"
                                                     QND_ROOMS_STAGE="${CMAKE_BINARY_DIR}/package/rooms-stage")
add_dependencies(round_frame_bench qnd_app_package)
