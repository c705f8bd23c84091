# The desktop social network against the local world's social service.
if(TARGET game_desktop_social_test)
  target_link_libraries(game_desktop_social_test PRIVATE qnd_desktop_host)
endif()
