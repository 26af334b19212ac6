# velmora_add_test(NAME [CORE] SOURCES a.cpp b.cpp LIBS velmora_shell ...)
# Every test binary runs headless with a private runtime folder and a pinned locale,
# and gets a QApplication from tests/support before the first test (a QCoreApplication and
# no widget library at all with CORE).
function(velmora_add_test name)
  cmake_parse_arguments(T "CORE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_CORE)
    target_link_libraries(${name} PRIVATE velmora_testcoremain ${T_LIBS} GTest::gtest Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE velmora_testsupport ${T_LIBS} GTest::gtest Qt6::Test)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;VELMORA_TEST_SHARE=${VELMORA_BUILD_SHARE};VELMORA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  if(VELMORA_SANITIZE)
    list(APPEND env ${VELMORA_SANITIZER_ENV})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# The sanitizers' settings for every test and the programs it starts: stop at the first fault,
# with a stack; leaks inside the system libraries at exit (Qt's plugins, fontconfig) are not ours.
set(VELMORA_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
