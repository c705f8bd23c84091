# The quest-to-reward test lays out the sample package's results and popups.
foreach(_t game_quest_reward_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
    add_dependencies(${_t} qnd_app_package)
  endif()
endforeach()
