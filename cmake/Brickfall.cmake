# Shared build rules: warnings, sanitizers, and the helpers that add libraries, tests, fuzz
# targets and benchmarks.

set(BF_GAME_DIR "${CMAKE_BINARY_DIR}/game" CACHE INTERNAL "The game's working folder (generated data tree)")
file(MAKE_DIRECTORY "${BF_GAME_DIR}")

add_library(bf_options INTERFACE)
target_compile_options(bf_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_include_directories(bf_options INTERFACE "${PROJECT_SOURCE_DIR}")
# The script bridge's types are hidden; gcc warns about every type of ours that holds one unless ours
# are hidden too. The game is one static executable, so hiding its symbols changes nothing else.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(bf_options INTERFACE -fvisibility=hidden)
endif()
if(BF_WERROR)
    # Library headers come in as system headers, so only our own code is held to it.
    target_compile_options(bf_options INTERFACE -Werror)
endif()

if(BF_SANITIZE)
    set(BF_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${BF_SAN_FLAGS})
    add_link_options(${BF_SAN_FLAGS})
endif()

if(BF_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BF_FUZZ needs clang")
    endif()
    # Coverage for the fuzzers in every library; only the fuzz executables link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Every library of the program: a folder's sources, its public include root is the repository root
# (headers are included as "services/base/qwTimer.h").
#   bf_add_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(bf_add_library name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC bf_options ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# Sanitizer builds run each test through tools/run-test.sh, which retries only a crash of
# LeakSanitizer's own tracer at exit; tests added with add_test directly put it first too.
set(BF_TEST_LAUNCHER)
if(BF_SANITIZE)
    set(BF_TEST_LAUNCHER "${PROJECT_SOURCE_DIR}/tools/run-test.sh")
endif()

# Tables of cases in tests leave the fields a row does not need to their defaults. Linked after
# bf_options so the warning stays off after -Wextra.
add_library(bf_test_options INTERFACE)
target_compile_options(bf_test_options INTERFACE -Wno-missing-field-initializers)

# The environment of a test whose program starts the embedded interpreter: LeakSanitizer leaves the
# interpreter's own blocks alone (tools/lsan-python.supp).
set(BF_PYTHON_TEST_ENV "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan-python.supp:print_suppressions=0")

# The exit status of a test program in which a test skipped and none failed (tests/support/main):
# CTest reports such a run as skipped, not passed.
set(BF_TEST_SKIPPED_EXIT 77)

# A GoogleTest executable registered with CTest.
#   bf_add_test(NAME SOURCES ... [LIBS ...] [LABEL unit|gl|window|fuzz] [AUDIO] [ENV k=v ...] [TIMEOUT s]
#               [ARGS ...] [MUST_RUN filter])
# Every test runs with BRICKFALL_HEADLESS=1 so no message box can block it; AUDIO selects OpenAL's
# null backend; gl and window tests get Mesa's software rasteriser, and window tests run under
# xvfb-run. A program whose tests skipped is reported as skipped; MUST_RUN names the tests (GoogleTest
# filters) this build is meant to run, whose skip fails the program.
function(bf_add_test name)
    cmake_parse_arguments(A "AUDIO" "LABEL;TIMEOUT;MUST_RUN" "SOURCES;LIBS;ENV;ARGS" ${ARGN})
    if(NOT A_LABEL)
        set(A_LABEL unit)
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE bf_options bf_test_options bf_test_support ${A_LIBS} GTest::gtest GTest::gmock
                                          bf_test_main)
    # Test bodies are large, run once and do little work of their own: the sanitizers still check
    # them, but optimising and coverage-instrumenting them cost most of the suite's build time.
    if(BF_SANITIZE)
        target_compile_options(${name} PRIVATE -O0)
    endif()
    if(BF_FUZZ)
        target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
    set(env "BRICKFALL_HEADLESS=1" "BF_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "BF_GAME_DIR=${BF_GAME_DIR}" ${A_ENV})
    if(A_AUDIO)
        list(APPEND env "ALSOFT_DRIVERS=null")
    endif()
    if(A_MUST_RUN)
        list(APPEND env "BF_MUST_RUN=${A_MUST_RUN}")
    endif()
    if(A_LABEL STREQUAL "gl" OR A_LABEL STREQUAL "window")
        list(APPEND env "LIBGL_ALWAYS_SOFTWARE=1" "GALLIUM_DRIVER=llvmpipe")
    endif()
    if(A_LABEL STREQUAL "window")
        add_test(NAME ${name} COMMAND ${BF_TEST_LAUNCHER} xvfb-run -a -s "-screen 0 1024x768x24" $<TARGET_FILE:${name}>
                 ${A_ARGS})
    else()
        add_test(NAME ${name} COMMAND ${BF_TEST_LAUNCHER} $<TARGET_FILE:${name}> ${A_ARGS})
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS ${A_LABEL} ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT}
                                            SKIP_RETURN_CODE ${BF_TEST_SKIPPED_EXIT})
endfunction()

# A libFuzzer target with its seed corpus, made at build time by a seed program (test-support code)
# that writes one file per seed into the folder given as its first argument. CTest runs each target
# for BF_FUZZ_SECONDS over a scratch copy of the corpus; OPTIONS go to libFuzzer after the runner's own
# flags, so a target can tighten a limit (libFuzzer keeps a flag's last value).
#   bf_add_fuzzer(NAME SOURCES ... [LIBS ...] [SEEDS seedsource.cpp] [OPTIONS -flag=value ...])
set(BF_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs under CTest")
function(bf_add_fuzzer name)
    cmake_parse_arguments(A "" "SEEDS" "SOURCES;LIBS;OPTIONS" ${ARGN})
    if(NOT BF_FUZZ)
        return()
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE bf_options ${A_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(seed_dir "${CMAKE_BINARY_DIR}/fuzz-seeds/${name}")
    if(A_SEEDS)
        add_executable(${name}_seeds ${A_SEEDS})
        target_link_libraries(${name}_seeds PRIVATE bf_options bf_test_support ${A_LIBS})
        add_custom_command(OUTPUT "${seed_dir}.stamp"
            COMMAND ${CMAKE_COMMAND} -E rm -rf "${seed_dir}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${seed_dir}"
            COMMAND ${name}_seeds "${seed_dir}"
            COMMAND ${CMAKE_COMMAND} -E touch "${seed_dir}.stamp"
            DEPENDS ${name}_seeds
            COMMENT "Seed corpus for ${name}")
    else()
        add_custom_command(OUTPUT "${seed_dir}.stamp"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${seed_dir}"
            COMMAND ${CMAKE_COMMAND} -E touch "${seed_dir}.stamp")
    endif()
    add_custom_target(${name}_corpus ALL DEPENDS "${seed_dir}.stamp")
    add_dependencies(${name} ${name}_corpus)
    # The target's own run: its program, seeds and libFuzzer options, one a line. CTest and
    # tools/fuzz-long.sh both run a target from this file and nothing else.
    list(JOIN A_OPTIONS "\n" options)
    set(manifest "${CMAKE_BINARY_DIR}/fuzz-targets/${name}.run")
    file(GENERATE OUTPUT "${manifest}" CONTENT "$<TARGET_FILE:${name}>\n${seed_dir}\n${options}\n")
    set(work "${CMAKE_BINARY_DIR}/fuzz-work/${name}")
    add_test(NAME fuzz.${name}
        COMMAND "${PROJECT_SOURCE_DIR}/tools/run-fuzzer.sh" "${manifest}" "${work}" ${BF_FUZZ_SECONDS})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# A Google Benchmark executable; built by CI, run by hand.
#   bf_add_bench(NAME SOURCES ... [LIBS ...])
function(bf_add_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE bf_options bf_test_support ${A_LIBS} benchmark::benchmark)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt, so parallel work on
# different subsystems never edits the same list.
macro(bf_add_subdirectories)
    file(GLOB _bf_children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT _bf_children)
    foreach(_bf_child ${_bf_children})
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${_bf_child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_bf_child}/CMakeLists.txt"
           AND NOT "${CMAKE_CURRENT_SOURCE_DIR}/${_bf_child}" STREQUAL "${PROJECT_SOURCE_DIR}/tests/support")
            add_subdirectory(${_bf_child})
        endif()
    endforeach()
endmacro()

# The generated demo data tree: content generators add themselves with add_dependencies(bf_data ...).
add_custom_target(bf_data)
