# The chat tests lay out the package's chat layouts and fonts.
foreach(_t game_chat_test game_chat_session_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
    add_dependencies(${_t} qnd_app_package)
  endif()
endforeach()
