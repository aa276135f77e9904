# Fuzz targets of the resolver: the script line parser and the extraction
# commands over arbitrary page text.
if(TARGET linkprobe_engine)
  suite_add_fuzzer(resolver_line_parser_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolver_line_parser_fuzz.cpp LIBS linkprobe_engine)
  suite_add_fuzzer(resolver_extraction_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolver_extraction_fuzz.cpp LIBS linkprobe_engine)
endif()
# The settings file, the rule choice, and the replies of sites and of the
# parse service through the calls that read them.
if(TARGET linkprobe_engine)
  foreach(name resolver_settings_fuzz resolver_rule_choice_fuzz resolver_reply_fuzz)
    suite_add_fuzzer(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS linkprobe_engine)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  endforeach()
endif()
