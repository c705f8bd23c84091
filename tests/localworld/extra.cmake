# The local world's tests: one gtest executable per *_test.cpp here, running
# the server in-process over real HTTP on a free loopback port.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
qnd_tests(${CMAKE_CURRENT_LIST_DIR} localworld DEPS localworld_core)
file(GLOB _lw_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
foreach(_t ${_lw_tests})
  get_filename_component(_base ${_t} NAME_WE)
  target_compile_definitions(localworld_${_base} PRIVATE QND_LOCALWORLD_FIXTURES="${QND_LOCALWORLD_FIXTURES}")
endforeach()

# The test-support helper that starts the local world program as a child.
target_link_libraries(qnd_testsupport PUBLIC PkgConfig::JSONCPP PRIVATE PkgConfig::HTTPLIB)
target_compile_definitions(qnd_testsupport PRIVATE QND_LOCALWORLD_BIN="$<TARGET_FILE:localworld>")
add_dependencies(qnd_testsupport localworld)

# The asset server's test reads the sample rooms the build generates.
if(TARGET localworld_assets_test)
  target_compile_definitions(localworld_assets_test PRIVATE QND_WORLD_ASSETS="${QND_WORLD_ASSETS}")
  target_link_libraries(localworld_assets_test PRIVATE qnd_framework)
  add_dependencies(localworld_assets_test qnd_app_package)
endif()

# The game server's tests play over the multiplayer client.
foreach(_t ${_lw_tests})
  get_filename_component(_base ${_t} NAME_WE)
  if(_base MATCHES "^gameserver_")
    target_link_libraries(localworld_${_base} PRIVATE localworld_gameserver qnd_testsupport)
  endif()
endforeach()
