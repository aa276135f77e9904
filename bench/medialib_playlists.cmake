# The media tree's playlists against TinyXML 2.6 doing the same file work.
if(TARGET medialib_control)
  add_executable(medialib_playlists_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_playlists_bench.cpp)
  target_link_libraries(medialib_playlists_bench PRIVATE medialib_control TinyXML::TinyXML
                        benchmark::benchmark)
endif()
