# The desktop host's tests run the program itself and read its parsing code.
if(TARGET app_host_run_test)
  target_link_libraries(app_host_run_test PRIVATE qnd_desktop_host)
  target_compile_definitions(app_host_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>"
    QND_APP_PACKAGE="${QND_APP_PACKAGE}")
  add_dependencies(app_host_run_test harlowtide-desktop qnd_app_package)
endif()

# The start-up runs the host against the local world.
if(TARGET app_startup_run_test)
  target_compile_definitions(app_startup_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>"
    QND_LOCALWORLD_PROGRAM="$<TARGET_FILE:localworld>" QND_WORLD_ASSETS="${QND_WORLD_ASSETS}")
  add_dependencies(app_startup_run_test harlowtide-desktop qnd_app_package localworld)
endif()

# The game layer's frame tests use the documents and package helpers, which
# bring the in-process HTTP server's header.
if(TARGET app_game_layer_frame_test)
  if(NOT TARGET PkgConfig::HTTPLIB)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  endif()
  target_link_libraries(app_game_layer_frame_test PRIVATE PkgConfig::HTTPLIB)
endif()

# The lobby runs the host against the local world and reads its fixtures.
if(TARGET app_lobby_run_test)
  target_compile_definitions(app_lobby_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>"
    QND_WORLD_FIXTURES="${QND_LOCALWORLD_FIXTURES}")
  add_dependencies(app_lobby_run_test harlowtide-desktop qnd_app_package localworld)
endif()

# Two hosts chat through the local world, tapping the HUD's chat button where
# the room's layout puts it; the script's text lines are parsed with the
# host's own code.
if(TARGET app_chat_run_test)
  target_link_libraries(app_chat_run_test PRIVATE qnd_desktop_host)
  target_compile_definitions(app_chat_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>"
    QND_ROOM_SOURCES="${CMAKE_SOURCE_DIR}/assets/rooms")
  add_dependencies(app_chat_run_test harlowtide-desktop qnd_app_package localworld)
endif()

# A whole round runs the host against the local world and deals the seed's
# cards again with the game server's own dealer.
if(TARGET app_round_run_test)
  target_compile_definitions(app_round_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>")
  target_link_libraries(app_round_run_test PRIVATE localworld_gameserver)
  add_dependencies(app_round_run_test harlowtide-desktop qnd_app_package localworld)
endif()

# Rounds that go wrong run the host against the local world and deal the
# seed's cards again with the game server's own dealer.
if(TARGET app_round_negative_run_test)
  target_compile_definitions(app_round_negative_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>")
  target_link_libraries(app_round_negative_run_test PRIVATE localworld_gameserver)
  add_dependencies(app_round_negative_run_test harlowtide-desktop qnd_app_package localworld)
endif()

# A coin pack bought through the store stand-in runs the host against the
# local world; the script's store lines are parsed with the host's own code.
if(TARGET app_purchase_run_test)
  target_link_libraries(app_purchase_run_test PRIVATE qnd_desktop_host)
  target_compile_definitions(app_purchase_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>")
  add_dependencies(app_purchase_run_test harlowtide-desktop qnd_app_package localworld)
endif()

# The limited-time offer's run reads the checksums the build wrote for the
# asset server.
if(TARGET app_offer_run_test)
  target_compile_definitions(app_offer_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>"
                                                        QND_WORLD_ASSETS="${QND_WORLD_ASSETS}")
  add_dependencies(app_offer_run_test harlowtide-desktop qnd_app_package localworld)
endif()

# The runs that start the host against the local world with no more than its
# path: card selection and the waiting room, a quest completed by a round, the
# in-house analytics read back from the world, the inventory's tabs and
# purchases, the stores, and the social network's road.
foreach(_run card_selection quest analytics inventory store social)
  if(TARGET app_${_run}_run_test)
    target_compile_definitions(app_${_run}_run_test PRIVATE QND_DESKTOP_HOST="$<TARGET_FILE:harlowtide-desktop>")
    add_dependencies(app_${_run}_run_test harlowtide-desktop qnd_app_package localworld)
  endif()
endforeach()
