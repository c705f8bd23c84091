# The frame benchmark lays out its screen over the layout test's sheet.
target_compile_definitions(screen_frame_bench PRIVATE
  QND_LAYOUT_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/framework/layouts")
