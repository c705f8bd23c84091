# Helpers that keep the per-folder build files small.

# Warnings for our own targets.
function(qnd_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wsuggest-override
    -Wno-unused-parameter -Wno-missing-field-initializers)
  if(QND_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# qnd_layer(NAME DIR [INCLUDE ROOT] [EXCLUDE SUBDIR ...] [DEPS ...]): a static
# library of every .cpp/.c below DIR except those below DIR/SUBDIR, whose users
# include its headers from ROOT (default DIR).
# A folder that has no sources yet still gives a (empty) static library, so
# later layers can link it already.
function(qnd_layer name dir)
  cmake_parse_arguments(ARG "" "INCLUDE" "EXCLUDE;DEPS" ${ARGN})
  if(NOT ARG_INCLUDE)
    set(ARG_INCLUDE ${dir})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "// ${name} has no sources yet.\n")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  qnd_warnings(${name})
endfunction()

# qnd_code_layer(NAME [DEPS ...]): one layer of the library's own code, the
# sources of the calling folder (Classes/<layer>). Its headers are included as
# "<layer>/...": the include path gets a folder of the build tree that holds
# only a link named <layer> to this folder, so a layer's include path holds
# itself and the layers it links (below it) and nothing else; an include of a
# layer above does not compile.
function(qnd_code_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
  qnd_layer(${name} ${CMAKE_CURRENT_SOURCE_DIR} INCLUDE ${root} DEPS ${ARG_DEPS})
endfunction()

# qnd_tests(DIR LABEL [DEPS ...]): one gtest executable per *_test.cpp below DIR.
# A test file may add labels with a line "// test-labels: threading net ...".
# Label "nosan" keeps a test out of the sanitizer runs (for example one that embeds a JVM).
function(qnd_tests dir label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    set(exe ${label}_${base})
    add_executable(${exe} ${t})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} qnd_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    qnd_warnings(${exe})
    set(labels ${label})
    file(STRINGS ${t} extra REGEX "^// test-labels:")
    if(extra)
      string(REGEX REPLACE "^// test-labels:[ ]*" "" extra "${extra}")
      string(REPLACE " " ";" extra "${extra}")
      list(APPEND labels ${extra})
    endif()
    # "// test-processors: N": the test takes N of ctest's parallel slots (the
    # desktop host runs: a host, its software renderer's threads and a world).
    set(processors 1)
    file(STRINGS ${t} cpus REGEX "^// test-processors:")
    if(cpus)
      string(REGEX REPLACE "^// test-processors:[ ]*" "" processors "${cpus}")
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_LIST ${exe}_TESTS)
    # gtest_discover_tests' PROPERTIES option flattens list values (several
    # labels, several variables), so they are set by a script that ctest reads
    # after the discovered tests.
    set(props ${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake)
    file(WRITE ${props} "set_tests_properties(\${${exe}_TESTS} PROPERTIES LABELS \"${labels}\" PROCESSORS ${processors} ENVIRONMENT \"QND_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;QND_SOURCE_DIR=${CMAKE_SOURCE_DIR};QND_BINARY_DIR=${CMAKE_BINARY_DIR}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
  endforeach()
endfunction()
