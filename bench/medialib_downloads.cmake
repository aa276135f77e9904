# The download rows' progress handler against the store's save it makes.
if(TARGET medialib_control)
  add_executable(medialib_downloads_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_downloads_bench.cpp)
  target_link_libraries(medialib_downloads_bench PRIVATE medialib_control benchmark::benchmark)
endif()
