# The purchase road runs the desktop store stand-in against the local world.
foreach(_t game_purchase_road_test game_coin_purchases_test game_fault_matrix_test)
  if(TARGET ${_t})
    target_link_libraries(${_t} PRIVATE qnd_desktop_host)
    target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    add_dependencies(${_t} localworld)
  endif()
endforeach()

# The validating modal is laid out from the application package.
if(TARGET game_validating_modal_test)
  target_compile_definitions(game_validating_modal_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
  add_dependencies(game_validating_modal_test qnd_app_package)
endif()

# The offer popups are laid out from the application package and the spring
# offer's resource zip that the build makes for the asset server.
if(TARGET game_offer_popups_test)
  target_compile_definitions(game_offer_popups_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}"
                                                            QND_WORLD_ASSETS="${QND_WORLD_ASSETS}")
  add_dependencies(game_offer_popups_test qnd_app_package)
endif()

# The store screens lay out the sample package with the local world's sample
# store packs and power packs.
foreach(_t game_store_screens_test game_level_up_test game_system_popups_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}"
                                             QND_FIXTURE_SHEETS="${CMAKE_SOURCE_DIR}/tools/localworld/fixtures/sheets")
    target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    add_dependencies(${_t} qnd_app_package)
  endif()
endforeach()
