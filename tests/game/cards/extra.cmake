# Card selection and the waiting room lay out a sample room's art, copied from
# the package's staging folder, with the package's HUD, popups and fonts.
foreach(_t game_card_selection_test game_waiting_room_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}"
                                             QND_ROOMS_STAGE="${CMAKE_BINARY_DIR}/package/rooms-stage")
    add_dependencies(${_t} qnd_app_package)
  endif()
endforeach()
