# Fuzz targets of the media library's pinyin keys, object XML tree and
# separator splitter.
if(TARGET medialib_support)
  suite_add_fuzzer(medialib_pinyin_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_pinyin_fuzz.cpp LIBS medialib_support)
  suite_add_fuzzer(medialib_xmltree_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_xmltree_fuzz.cpp LIBS medialib_support)
endif()
