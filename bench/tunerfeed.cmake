# The tuner plug-in's stream buffer (a writer of single packets and a reader
# of 20-packet chunks on two threads) and its recorder's producer, each
# against memcpy of the same bytes.
if(TARGET tunerfeed_support)
  foreach(name tunerfeed_buffer_bench tunerfeed_recorder_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE tunerfeed_support benchmark::benchmark Threads::Threads)
  endforeach()
endif()
