# Small helpers shared by every folder's CMakeLists.txt.

# Warnings for our own targets.
function(tk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# tk_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [LABELS l] [TIMEOUT s])
# One ctest entry per test case, so `ctest -j` spreads them over the cores.
# QT runs the cases on the offscreen platform.
function(tk_add_gtest name)
  cmake_parse_arguments(T "QT" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(TK_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  if(NOT T_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  tk_warnings(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env "TK_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "TK_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # End-to-end runs collect the program's debug lines, the command lines it sends to the box
  # among them; tests/e2e/box_commands checks those commands once the runs have ended.
  if("e2e" IN_LIST T_LABELS)
    list(APPEND env "TK_DEBUG_LOG=${PROJECT_BINARY_DIR}/e2e-debug.log")
  endif()
  # The variables reach every case through a launcher: gtest_discover_tests would keep only
  # the first entry of an ENVIRONMENT list.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env}")
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if("e2e" IN_LIST T_LABELS)
    list(APPEND props FIXTURES_REQUIRED tk_e2e_debug_log)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# tk_add_fuzzer(NAME SOURCES f.cpp LIBS lib [CORPUS dir])
# With TK_FUZZ (clang): a libFuzzer binary, run for TK_FUZZ_SECONDS by ctest (label "fuzz").
# Without: the same entry point driven by a replay main over the CORPUS files, so every
# crash once found keeps being checked by the ordinary build.
function(tk_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(TK_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    if(NOT TARGET tk_fuzzers)
      add_custom_target(tk_fuzzers)
    endif()
    add_dependencies(tk_fuzzers ${name})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    set(seed "")
    if(F_CORPUS)
      set(seed ${F_CORPUS})
    endif()
    add_test(NAME fuzz_${name}
      COMMAND ${CMAKE_COMMAND} -E env ${CMAKE_SOURCE_DIR}/cmake/run_fuzzer.sh $<TARGET_FILE:${name}> ${work} ${TK_FUZZ_SECONDS} ${seed})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  else()
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    if(F_CORPUS)
      add_test(NAME replay_${name} COMMAND ${name}_replay ${F_CORPUS})
      set_tests_properties(replay_${name} PROPERTIES LABELS replay TIMEOUT 300)
    endif()
  endif()
endfunction()

# Adds every child folder of the current folder that has a CMakeLists.txt of its own.
function(tk_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
