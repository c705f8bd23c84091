# The inventory's screen tests lay out the application package; the purchase
# and claim tests run against the local world with the desktop store stand-in.
foreach(_t game_inventory_screens_test game_inventory_world_test game_cross_promo_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
    target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hud)
    add_dependencies(${_t} qnd_app_package)
  endif()
endforeach()
if(TARGET game_inventory_world_test)
  target_link_libraries(game_inventory_world_test PRIVATE qnd_desktop_host)
  target_include_directories(game_inventory_world_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../store)
  add_dependencies(game_inventory_world_test localworld)
endif()
