# The media tree's repaint against a fill with the same texts in the same places.
if(TARGET medialib_control)
  add_executable(medialib_control_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_control_bench.cpp)
  target_link_libraries(medialib_control_bench PRIVATE medialib_control benchmark::benchmark)
  mls_target_skin(medialib_control_bench)
endif()
