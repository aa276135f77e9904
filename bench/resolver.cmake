# Benchmarks of the resolver: extraction over large pages against plain
# searches with the peak memory of a resolve, and a whole rule's overhead
# against fetching its pages alone.
if(TARGET linkprobe_engine AND TARGET PkgConfig::HTTPLIB)
  foreach(name resolver_extraction_bench resolver_rule_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
      ${CMAKE_SOURCE_DIR}/resolver/tests/support/page_server.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/resolver/tests/support)
    target_link_libraries(${name} PRIVATE
      linkprobe_engine PkgConfig::HTTPLIB benchmark::benchmark Threads::Threads)
  endforeach()
endif()
