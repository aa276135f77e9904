# The restart helper's command line and the one it builds.
if(TARGET vxt_relauncher)
  suite_add_fuzzer(relauncher_command_line_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/relauncher_command_line_fuzz.cpp LIBS vxt_relauncher)
endif()
