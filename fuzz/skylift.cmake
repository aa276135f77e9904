# The updater's command line, as another program hands it over.
if(TARGET vxt_skylift_cli)
  suite_add_fuzzer(skylift_command_line_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/skylift_command_line_fuzz.cpp
    LIBS vxt_skylift_cli)
endif()
# Queue messages through the update manager's dispatch.
if(TARGET vxt_skylift)
  suite_add_fuzzer(skylift_queue_dispatch_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/skylift_queue_dispatch_fuzz.cpp LIBS vxt_skylift)
  target_include_directories(skylift_queue_dispatch_fuzz PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
