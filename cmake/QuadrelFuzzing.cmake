# libFuzzer targets of the fuzz preset (clang): the readers' libraries are built with
# coverage, ASan and UBSan, and each target is one binary over a FuzzMain source.
set(QUADREL_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# quadrel_fuzz_library(<name> SOURCES <sources...> LIBS <libraries...>)
# the static library of a folder's fuzz targets, built in every mode (the native build
# replays the seeds through it); its folder is where its users find the targets' header,
# and tests/fuzz where they find what all targets share.
function(quadrel_fuzz_library name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${F_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${F_LIBS} fuzz_seed_corpus)
endfunction()

# quadrel_add_seed_writer(NAME <name> SOURCE <source> LIBS <libraries...>)
# the program that writes a folder's seeds as the fuzzers' starting corpus.
function(quadrel_add_seed_writer)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCE})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} -fsanitize=address,undefined)
endfunction()

# quadrel_fuzz_instrument(<libraries...>)
function(quadrel_fuzz_instrument)
  foreach(library ${ARGN})
    target_compile_options(${library} PRIVATE ${QUADREL_FUZZ_FLAGS})
  endforeach()
endfunction()

# quadrel_add_fuzzer(NAME <name> MAIN <source> [FUNCTION <entry>] LIBS <libraries...>)
# makes fuzz_<name>; FUNCTION becomes FUZZ_TARGET for a main shared by several targets.
function(quadrel_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;MAIN;FUNCTION" "LIBS" ${ARGN})
  add_executable(fuzz_${F_NAME} ${F_MAIN})
  if(F_FUNCTION)
    target_compile_definitions(fuzz_${F_NAME} PRIVATE FUZZ_TARGET=${F_FUNCTION})
  endif()
  target_compile_options(fuzz_${F_NAME} PRIVATE ${QUADREL_FUZZ_FLAGS})
  target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS} -fsanitize=fuzzer,address,undefined)
endfunction()

# quadrel_add_fuzzers(MAIN <source> LIBS <libraries...> TARGETS <name:function>...)
# one quadrel_add_fuzzer per name:function pair over a shared main.
function(quadrel_add_fuzzers)
  cmake_parse_arguments(F "" "MAIN" "LIBS;TARGETS" ${ARGN})
  foreach(pair ${F_TARGETS})
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 name)
    list(GET parts 1 function)
    quadrel_add_fuzzer(NAME ${name} MAIN ${F_MAIN} FUNCTION ${function} LIBS ${F_LIBS})
  endforeach()
endfunction()
