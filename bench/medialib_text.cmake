# Benchmarks of the media library's pinyin keys (against one code-page
# conversion per name) and object XML tree (against TinyXML).
if(TARGET medialib_support)
  add_executable(medialib_pinyin_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_pinyin_bench.cpp)
  target_link_libraries(medialib_pinyin_bench PRIVATE medialib_support benchmark::benchmark)
  add_executable(medialib_xmltree_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_xmltree_bench.cpp)
  target_link_libraries(medialib_xmltree_bench
    PRIVATE medialib_support TinyXML::TinyXML benchmark::benchmark)
endif()
