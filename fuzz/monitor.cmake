# The monitor's pipe messages and its hot-key setting.
if(TARGET vxt_watchpost)
  suite_add_fuzzer(monitor_pipe_command_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_pipe_command_fuzz.cpp LIBS vxt_watchpost)
endif()
