# The tuning library: its data road against memcpy, and its real threads
# against a paced fake plug-in (highest rate without a ring overflow, switch
# latency).
if(TARGET airtuner_core AND TARGET dtv_fake_feed)
  foreach(name airtuner_path_bench airtuner_rate_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE airtuner_core dtv_fake_feed dtv_ts_testing
                                          benchmark::benchmark Threads::Threads)
  endforeach()
endif()
