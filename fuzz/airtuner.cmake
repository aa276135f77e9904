# The tuning library's packet path: arbitrary bytes and PID tables, fed in
# arbitrary pieces, through the client dispatch and the pipe collection.
if(TARGET airtuner_core AND TARGET dtv_ts_testing)
  suite_add_fuzzer(airtuner_packet_path_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/airtuner_packet_path_fuzz.cpp
    LIBS airtuner_core dtv_ts_testing)
endif()
