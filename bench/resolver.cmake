# Benchmarks of the resolver: extraction over large pages against plain
# searches, the peak memory of a resolve, and (later) a whole rule's overhead.
if(TARGET linkprobe_engine AND TARGET PkgConfig::HTTPLIB)
  add_executable(resolver_extraction_bench
    ${CMAKE_CURRENT_LIST_DIR}/resolver_extraction_bench.cpp
    ${CMAKE_SOURCE_DIR}/resolver/tests/support/page_server.cpp)
  target_include_directories(resolver_extraction_bench PRIVATE ${CMAKE_SOURCE_DIR}/resolver/tests/support)
  target_link_libraries(resolver_extraction_bench PRIVATE
    linkprobe_engine PkgConfig::HTTPLIB benchmark::benchmark Threads::Threads)
endif()
