# Benchmarks of the common support library: log and charset conversion.
foreach(name common_log_bench common_charset_bench)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE vxt_common benchmark::benchmark Threads::Threads)
endforeach()
