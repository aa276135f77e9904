# The media-library control's store against TinyXML 2.6 doing the same work.
if(TARGET medialib_control)
  add_executable(medialib_store_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_store_bench.cpp)
  target_link_libraries(medialib_store_bench PRIVATE medialib_control TinyXML::TinyXML
                        benchmark::benchmark)
endif()
