# zeltor_add_test(NAME name SOURCES ... LIBS ...)
# One Qt Test executable per call, run by CTest without a display.
function(zeltor_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELTOR_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZELTOR_PROGRAM_DIR=${ZELTOR_PROGRAM_DIR};ASAN_OPTIONS=detect_leaks=0")
endfunction()
