# Fuzz targets of the resolver: the script line parser and the extraction
# commands over arbitrary page text.
if(TARGET linkprobe_engine)
  suite_add_fuzzer(resolver_line_parser_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolver_line_parser_fuzz.cpp LIBS linkprobe_engine)
  suite_add_fuzzer(resolver_extraction_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolver_extraction_fuzz.cpp LIBS linkprobe_engine)
endif()
