# Fuzz target of the Flash bridge: reply bytes in arbitrary pieces through
# the reader's buffer, the parser and the dispatch.
if(TARGET swfbridge_core)
  suite_add_fuzzer(swfbridge_reply_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/swfbridge_reply_fuzz.cpp LIBS swfbridge_core)
endif()
