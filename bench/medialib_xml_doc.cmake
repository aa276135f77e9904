# Benchmarks of the media library's XML document against TinyXML 2.6.
if(TARGET medialib_support)
  foreach(name medialib_xml_doc_bench medialib_xml_doc_file_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE medialib_support TinyXML::TinyXML benchmark::benchmark)
  endforeach()
endif()
