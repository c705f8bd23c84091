# The results and reward popups lay out the sample package's layouts.
foreach(_t game_results_screens_test)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE QND_APP_PACKAGE="${QND_APP_PACKAGE}")
    add_dependencies(${_t} qnd_app_package)
  endif()
endforeach()
