# The reward credit runs the record's saves and the game server against the
# local world, with the purchase road's fixture.
if(TARGET game_reward_credit_test)
  target_link_libraries(game_reward_credit_test PRIVATE qnd_desktop_host)
  target_include_directories(game_reward_credit_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/game/store)
  add_dependencies(game_reward_credit_test localworld)
endif()
