# The award popup's test lays out the sample package's popups.
if(TARGET game_tapjoy_award_test)
  target_compile_definitions(game_tapjoy_award_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
  add_dependencies(game_tapjoy_award_test qnd_app_package)
endif()
