# The power-up HUD tests lay out a sample room's bundle (copied into the
# documents folder) and read the package's font.
if(TARGET game_power_up_hud_test)
  target_compile_definitions(game_power_up_hud_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}"
                                                            QND_ROOM_BUNDLES="${CMAKE_BINARY_DIR}/package/rooms-stage/bundles")
  add_dependencies(game_power_up_hud_test qnd_app_package)
endif()
