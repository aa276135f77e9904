# The monitor: one pipe command against a raw Unix-socket command.
if(TARGET vxt_watchpost)
  add_executable(monitor_pipe_bench ${CMAKE_CURRENT_LIST_DIR}/monitor_pipe_bench.cpp)
  target_link_libraries(monitor_pipe_bench PRIVATE vxt_watchpost benchmark::benchmark Threads::Threads)
endif()
