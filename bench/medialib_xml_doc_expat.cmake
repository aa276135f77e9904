# CXmlDoc::Load of a store file against expat reading and parsing it.
find_package(EXPAT QUIET)
if(TARGET medialib_support AND EXPAT_FOUND)
  add_executable(medialib_xml_doc_expat_bench
                 ${CMAKE_CURRENT_LIST_DIR}/medialib_xml_doc_expat_bench.cpp)
  target_link_libraries(medialib_xml_doc_expat_bench
                        PRIVATE medialib_support EXPAT::EXPAT benchmark::benchmark)
endif()
