# The registry: setting a value in a hive of 10,000 keys against one atomic
# write of a file that size, and a query of an unchanged hive against one stat
# of its file.
add_executable(platform_registry_bench ${CMAKE_CURRENT_LIST_DIR}/platform_registry_bench.cpp)
target_include_directories(platform_registry_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
target_link_libraries(platform_registry_bench PRIVATE vxt_platform benchmark::benchmark)
