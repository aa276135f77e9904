# The media library's tags reader (with the Windows Media runtime) and the
# local media classification.
if(TARGET medialib_services AND TARGET vxt_wmvcore)
  suite_add_fuzzer(medialib_tags_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_tags_fuzz.cpp LIBS medialib_services)
  add_dependencies(medialib_tags_fuzz vxt_wmvcore)
  suite_add_fuzzer(medialib_classify_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_classify_fuzz.cpp LIBS medialib_services)
  target_include_directories(medialib_classify_fuzz PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/services/media/src)
endif()
