# Benchmarks of the common support library: event queue and process helpers.
foreach(name common_queue_bench common_process_bench)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE vxt_common benchmark::benchmark Threads::Threads)
endforeach()
