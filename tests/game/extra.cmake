# The download and session-state tests serve bundles, images and the room list
# from an in-process HTTP server (cpp-httplib) and share its helper header.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
foreach(_t game_room_bundles_test game_download_queue_test game_custom_assets_test
           game_game_util_test game_session_ops_test game_daily_bonus_test game_segmentation_test
           game_social_login_test game_session_connect_test game_room_session_test)
  if(TARGET ${_t})
    target_link_libraries(${_t} PRIVATE PkgConfig::HTTPLIB)
  endif()
endforeach()

# The lobby's popups are laid out from the application package.
if(TARGET game_connection_screens_test)
  target_compile_definitions(game_connection_screens_test PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
  add_dependencies(game_connection_screens_test qnd_app_package)
endif()
