# The carousel benchmark lays out the application package's lobby and HUD.
target_compile_definitions(lobby_frame_bench PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
add_dependencies(lobby_frame_bench qnd_app_package)
