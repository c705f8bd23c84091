# The HUD tests lay out the sample package's HUD, popup and notice layouts.
foreach(_t game_hud_test game_back_routing_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
    add_dependencies(${_t} qnd_app_package)
  endif()
endforeach()
