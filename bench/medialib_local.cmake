# The media tree's local media at 100,000 files: the load through the engine
# thread against a plain XML parse with direct inserts, the keyword
# filter against a substring loop, and the repaint against 1,000 files and
# against a fill with the same texts.
if(TARGET medialib_control)
  add_executable(medialib_local_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_local_bench.cpp)
  target_link_libraries(medialib_local_bench PRIVATE medialib_control TinyXML::TinyXML
                        benchmark::benchmark)
  # With the host process's music icon, which the branch shows for ".mp3"
  # files (without it every record asks the shell and the registry anew).
  mls_target_skin(medialib_local_bench
    ICON 176 ${CMAKE_SOURCE_DIR}/standins/reelbox_host/resources/host_music.ico)
endif()
