# The render benchmark draws the layout test's sheet and the label test's
# bitmap font.
target_compile_definitions(render_bench PRIVATE
  QND_SHEET_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/framework/layouts"
  QND_LABEL_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/framework/labels")
