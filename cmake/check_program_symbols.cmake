# Fails when the shipped program holds the virtual platform: it belongs to the tests and benchmarks only.
#   cmake -DPROGRAM=<built program> -P check_program_symbols.cmake
execute_process(COMMAND nm -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${PROGRAM}")
endif()
# A program without symbols would pass unseen.
if(NOT symbols MATCHES "tk::RealPlatform")
  message(FATAL_ERROR "nm finds no symbols of the real platform in ${PROGRAM}: cannot check it")
endif()
string(REGEX MATCHALL "[^\n]*(VirtualPlatform|VirtualTimer)[^\n]*" found "${symbols}")
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "The program links the virtual platform:\n${text}")
endif()
