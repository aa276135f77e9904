# The XML document of the media library (HTTP replies and store files).
if(TARGET medialib_support)
  suite_add_fuzzer(medialib_xmldoc_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_xmldoc_fuzz.cpp
                   LIBS medialib_support)
  target_include_directories(medialib_xmldoc_fuzz PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/support/xml/tests)
endif()
if(TARGET medialib_support)
  foreach(name medialib_xmlfile_fuzz medialib_xmledit_fuzz)
    suite_add_fuzzer(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS medialib_support)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/medialib/support/xml/tests)
  endforeach()
endif()
