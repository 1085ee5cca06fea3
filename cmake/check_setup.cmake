# Configures the project, configure only, in temporary folders with the test tools made absent: the game
# alone must configure without GoogleTest, Google Benchmark and Qt's test module, and have no test target;
# tests asked for without their tools must stop the configure naming what is missing and the way round it.
#   cmake -DSOURCE=<project folder> -DCXX=<C++ compiler> -P check_setup.cmake

set(temp "$ENV{TMPDIR}")
if(temp STREQUAL "")
  set(temp /tmp)
endif()
set(no_gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE)
set(no_benchmark -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE)
set(no_qt_test -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=TRUE)
set(faults "")

# EXPECT configures: the configure succeeds, and the build has every one of HAS and none of LACKS as a
# target. EXPECT fails: it stops, and what it printed holds each of SAYS.
function(check_case name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPECT" "OPTIONS;HAS;LACKS;SAYS")
  string(RANDOM LENGTH 12 tag)
  set(dir "${temp}/kostrave-setup-${tag}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=${CXX}
            ${arg_OPTIONS}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
  set(fault "")
  if(arg_EXPECT STREQUAL "configures")
    if(NOT code STREQUAL "0")
      set(fault "the configure failed (${code}):\n${out}")
    else()
      execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir} --target help
                      RESULT_VARIABLE code OUTPUT_VARIABLE targets ERROR_VARIABLE targets TIMEOUT 30)
      if(NOT code STREQUAL "0")
        set(fault "listing its targets failed (${code}):\n${targets}")
      endif()
      foreach(target IN LISTS arg_HAS)
        if(NOT targets MATCHES "\n\\.\\.\\. ${target}\n")
          string(APPEND fault "no target ${target}\n")
        endif()
      endforeach()
      foreach(target IN LISTS arg_LACKS)
        if(targets MATCHES "\n\\.\\.\\. ${target}\n")
          string(APPEND fault "a target ${target}, which needs what was made absent\n")
        endif()
      endforeach()
    endif()
  elseif(code STREQUAL "0")
    set(fault "the configure succeeded, so a build would fail later and less clearly")
  else()
    # CMake wraps its messages; words split across lines are joined back.
    string(REGEX REPLACE "[ \n]+" " " flat "${out}")
    foreach(words IN LISTS arg_SAYS)
      string(FIND "${flat}" "${words}" at)
      if(at EQUAL -1)
        string(APPEND fault "its message does not say \"${words}\":\n${out}\n")
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE ${dir})
  if(NOT fault STREQUAL "")
    set(faults "${faults}${name}: ${fault}\n" PARENT_SCOPE)
  endif()
endfunction()

check_case("the game alone, without any test tool" EXPECT configures
           OPTIONS -DKOSTRAVE_TESTS=OFF ${no_gtest} ${no_benchmark} ${no_qt_test}
           HAS kostrave LACKS kostrave_tests kostrave_bench kostrave_test_support)
check_case("the tests without GoogleTest" EXPECT fails
           OPTIONS -DKOSTRAVE_TESTS=ON ${no_gtest}
           SAYS "GoogleTest" "libgtest-dev" "-DKOSTRAVE_TESTS=OFF")
check_case("the benchmarks without Google Benchmark" EXPECT fails
           OPTIONS -DKOSTRAVE_TESTS=ON -DKOSTRAVE_BENCH=ON ${no_benchmark}
           SAYS "Google Benchmark" "libbenchmark-dev" "-DKOSTRAVE_BENCH=OFF")

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "${faults}")
endif()
