# Media-library threads: the task queue against a deque-and-condition worker,
# pool item start latency against Boost.Asio's thread pool, and CCritSection
# against std::recursive_mutex.
if(TARGET medialib_support)
  foreach(name mls_threads_queue_bench mls_threads_pool_bench mls_threads_lock_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE medialib_support Boost::headers benchmark::benchmark
                                          Threads::Threads)
  endforeach()
endif()
