# Tests run in both trees, each under its own Wine loader (the emulator of the toolchain file): x86_64
# under wine64, i686 under the 32-bit loader.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(COMPANION_TESTS ON)
else()
    set(COMPANION_TESTS OFF)
endif()

if(COMPANION_TESTS)
    enable_testing()
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()

# Windows form of a Linux path. The test prefixes map no drive to the Linux root (a fault under test must
# end in the prefix, not in the build machine): drive S: is the source tree and T: this build tree
# (tools/wine-env.sh), so only paths below them have a Windows form.
function(to_wine_path out path)
    foreach(pair "T;${CMAKE_BINARY_DIR}" "S;${CMAKE_SOURCE_DIR}")
        list(GET pair 0 drive)
        list(GET pair 1 top)
        string(FIND "${path}/" "${top}/" at)
        if(at EQUAL 0)
            string(LENGTH "${top}" top_length)
            string(SUBSTRING "${path}" ${top_length} -1 rest)
            string(REPLACE "/" "\\\\" win "${rest}")
            set(${out} "${drive}:${win}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${path} is outside the source and build trees: no drive of the test prefix shows it")
endfunction()

# Under Wine a program that overflows its stack can end with exit code 0 before gtest reported anything,
# so the exit code alone would pass a run that died halfway: a run passes only with gtest's closing
# summary and no failure in it.
function(gtest_summary_required)
    set_tests_properties(${ARGN} PROPERTIES
        PASS_REGULAR_EXPRESSION "\\[  PASSED  \\]" FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endfunction()

# companion_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [DEPENDS targets...] [ENVIRONMENT VAR=value...])
# One gtest program = one ctest entry, run under Wine with a time-out so a hang fails instead of stalling.
function(companion_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS;ENVIRONMENT" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    # common: the text conversions tests/common/test_support.h goes through.
    target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main common ${T_LIBS})
    to_wine_path(src_win "${CMAKE_SOURCE_DIR}")
    to_wine_path(bin_win "${CMAKE_BINARY_DIR}")
    to_wine_path(tmp_win "${CMAKE_BINARY_DIR}/testtmp/${name}")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/testtmp/${name}")
    # Paths as the program under Wine sees them, e.g. S:\sample and T:\testtmp\<name>.
    target_compile_definitions(${name} PRIVATE
        TEST_SOURCE_DIR=L"${src_win}" TEST_BINARY_DIR=L"${bin_win}" TEST_TEMP_DIR=L"${tmp_win}")
    if(T_DEPENDS)
        add_dependencies(${name} ${T_DEPENDS})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    gtest_summary_required(${name})
    if(T_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
endfunction()
