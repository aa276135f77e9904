# The tuner plug-in's stream buffer (a writer of single packets and a reader
# of 20-packet chunks on two threads) and its recorder's producer, each
# against memcpy of the same bytes.
if(TARGET tunerfeed_support)
  foreach(name tunerfeed_buffer_bench tunerfeed_recorder_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE tunerfeed_support benchmark::benchmark Threads::Threads)
  endforeach()
endif()

# The whole chain: Airtuner.dll binding PlugIns/Tunerfeed.dll over the
# simulated devices, to the pipe reader, against memcpy; then the highest
# rate without loss, switch latency and resident memory.
if(TARGET Airtuner AND TARGET Tunerfeed AND TARGET dtv_ts_testing)
  add_executable(tunerfeed_chain_bench ${CMAKE_CURRENT_LIST_DIR}/tunerfeed_chain_bench.cpp)
  target_include_directories(tunerfeed_chain_bench PRIVATE
    ${CMAKE_SOURCE_DIR}/dtv/tuning/include)
  target_link_libraries(tunerfeed_chain_bench PRIVATE Airtuner vxt_bda vxt_platform dtv_ts_testing
                                                      benchmark::benchmark Threads::Threads)
  add_dependencies(tunerfeed_chain_bench Tunerfeed)
endif()
