# The codec fuzz target. With clang and its libFuzzer runtime it is built by
# clang++ -fsanitize=fuzzer,address,undefined, apart from the project's own
# compiler and sanitizer settings; without them, the same file becomes a
# standalone driver that replays the seeds and random mutations of them.
# ctest runs it for a bounded time (label "fuzz"); docs/multiplayer-wire-form.md
# says how to run it longer. Sanitizer builds leave it out: it has its own.
if(QND_SANITIZE)
  return()
endif()
set(_mp_dir ${CMAKE_SOURCE_DIR}/platform/multiplayer)
set(_mp_fuzz_sources
  ${CMAKE_CURRENT_LIST_DIR}/codec_fuzz.cpp
  ${_mp_dir}/Codec.cpp ${_mp_dir}/Data.cpp ${_mp_dir}/Entities.cpp
  ${CMAKE_SOURCE_DIR}/platform/engine/Runtime.cpp
  ${CMAKE_SOURCE_DIR}/platform/engine/TextCodec.cpp)
set(_mp_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds)
set(_mp_fuzz_bin ${CMAKE_BINARY_DIR}/fuzz/codec_fuzz)

if(NOT DEFINED QND_LIBFUZZER_WORKS)
  find_program(QND_CLANGXX NAMES clang++ clang++-14)
  set(_works OFF)
  if(QND_CLANGXX)
    set(_probe ${CMAKE_BINARY_DIR}/libfuzzer_probe.cpp)
    file(WRITE ${_probe} "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
    execute_process(COMMAND ${QND_CLANGXX} -fsanitize=fuzzer ${_probe} -o ${CMAKE_BINARY_DIR}/libfuzzer_probe
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
    if(_rc EQUAL 0)
      set(_works ON)
    endif()
  endif()
  set(QND_LIBFUZZER_WORKS ${_works} CACHE BOOL "clang++ -fsanitize=fuzzer builds")
endif()

if(QND_LIBFUZZER_WORKS)
  file(GLOB _mp_headers ${_mp_dir}/*.h)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_custom_command(OUTPUT ${_mp_fuzz_bin}
    COMMAND ${QND_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            -I${_mp_dir} -I${CMAKE_SOURCE_DIR}/platform ${JSONCPP_CFLAGS}
            ${_mp_fuzz_sources} ${JSONCPP_LINK_LIBRARIES} -pthread -o ${_mp_fuzz_bin}
    DEPENDS ${_mp_fuzz_sources} ${_mp_headers}
    COMMENT "Building the codec fuzz target with libFuzzer"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(codec_fuzz ALL DEPENDS ${_mp_fuzz_bin})
  # New inputs go to a corpus folder in the build tree; the seeds stay as they are.
  set(_mp_corpus ${CMAKE_BINARY_DIR}/codec_fuzz_corpus)
  file(MAKE_DIRECTORY ${_mp_corpus})
  add_test(NAME multiplayer_codec_fuzz
    COMMAND ${_mp_fuzz_bin} -max_total_time=20 -seed=1 -max_len=4096 -rss_limit_mb=2048 ${_mp_corpus} ${_mp_fuzz_seeds})
else()
  add_executable(codec_fuzz ${_mp_fuzz_sources})
  target_compile_definitions(codec_fuzz PRIVATE QND_FUZZ_STANDALONE)
  target_include_directories(codec_fuzz PRIVATE ${_mp_dir} ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(codec_fuzz PRIVATE PkgConfig::JSONCPP Boost::boost Threads::Threads)
  set_target_properties(codec_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  file(GLOB _mp_seed_files ${_mp_fuzz_seeds}/*)
  add_test(NAME multiplayer_codec_fuzz COMMAND codec_fuzz -runs=200000 -seed=1 ${_mp_seed_files})
endif()
set_tests_properties(multiplayer_codec_fuzz PROPERTIES LABELS "multiplayer;fuzz;nosan" TIMEOUT 120)
