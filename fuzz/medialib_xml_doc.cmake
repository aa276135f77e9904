# The XML document of the media library (HTTP replies and store files).
if(TARGET medialib_support)
  suite_add_fuzzer(medialib_xmldoc_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_xmldoc_fuzz.cpp
                   LIBS medialib_support)
  target_include_directories(medialib_xmldoc_fuzz PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/support/xml/tests)
endif()
