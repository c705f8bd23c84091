# The purchase benchmark runs the purchase road's test bed (the local world
# program, the desktop store stand-in) and calls the validator directly.
target_link_libraries(purchase_bench PRIVATE qnd_testsupport qnd_desktop_host)
target_include_directories(purchase_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/game/store)
add_dependencies(purchase_bench localworld)
