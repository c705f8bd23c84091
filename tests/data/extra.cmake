# The download and session-state tests serve bundles, images and the room list
# from an in-process HTTP server (cpp-httplib) and share its helper header.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
foreach(_t data_room_bundles_test data_download_queue_test data_custom_assets_test
           data_game_util_test data_session_ops_test data_daily_bonus_test data_segmentation_test
           data_social_login_test)
  if(TARGET ${_t})
    target_link_libraries(${_t} PRIVATE PkgConfig::HTTPLIB)
    target_include_directories(${_t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures/data)
  endif()
endforeach()
