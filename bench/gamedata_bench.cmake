# The game-data benchmark reads the local world's sample sheets.
target_compile_definitions(gamedata_bench PRIVATE
  QND_GAMEDATA_SHEETS_DIR="${CMAKE_SOURCE_DIR}/tools/localworld/fixtures/sheets")
