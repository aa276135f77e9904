# The user-video branch's progress poll: one tick over ten uploading rows
# against ten raw bus exchanges of the same messages.
if(TARGET medialib_control)
  add_executable(medialib_uservideo_poll_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_uservideo_poll_bench.cpp)
  target_include_directories(medialib_uservideo_poll_bench PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/services/bus/tests
    ${PROJECT_SOURCE_DIR}/standins/bus/include)
  target_link_libraries(medialib_uservideo_poll_bench PRIVATE medialib_control benchmark::benchmark)
  if(TARGET deroz_standin)
    add_dependencies(medialib_uservideo_poll_bench deroz_standin)
  endif()
endif()
