# The award popup's test lays out the sample package's popups.
if(TARGET game_tapjoy_award_test)
  target_compile_definitions(game_tapjoy_award_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
  add_dependencies(game_tapjoy_award_test qnd_app_package)
endif()

# The offer wall against the local world: the desktop stand-in and the world.
if(TARGET game_offerwall_world_test)
  target_compile_definitions(game_offerwall_world_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
  target_link_libraries(game_offerwall_world_test PRIVATE qnd_desktop_host)
  add_dependencies(game_offerwall_world_test qnd_app_package)
endif()
