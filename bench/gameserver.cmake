# The game-server benchmark runs the local world's game server in-process.
target_link_libraries(gameserver_bench PRIVATE localworld_gameserver)
target_compile_definitions(gameserver_bench PRIVATE QND_LOCALWORLD_FIXTURES="${QND_LOCALWORLD_FIXTURES}")
