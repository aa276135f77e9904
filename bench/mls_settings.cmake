# The media library's statistics sender: a thread per request against one
# libcurl easy handle in a loop, both to the raw capture server.
if(TARGET medialib_support)
  add_executable(mls_settings_post_bench ${CMAKE_CURRENT_LIST_DIR}/mls_settings_post_bench.cpp)
  target_link_libraries(mls_settings_post_bench PRIVATE medialib_support vxt_standin_capture_server
                                                        CURL::libcurl benchmark::benchmark)
endif()
