# The lobby's screen tests lay out the sample package's carousel and the
# sample vacation lobby's bundle that the build makes for the local world.
if(TARGET game_lobby_screens_test)
  target_compile_definitions(game_lobby_screens_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}"
    QND_WORLD_ASSETS="${QND_WORLD_ASSETS}")
  add_dependencies(game_lobby_screens_test qnd_app_package)
endif()
