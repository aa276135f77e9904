# Parsers of outside input in the common library.
suite_add_fuzzer(common_language_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_language_fuzz.cpp
                 LIBS vxt_common)
# XML files from disk, and the command lines the suite starts programs with.
suite_add_fuzzer(common_xml_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_xml_file_fuzz.cpp
                 LIBS vxt_common)
target_include_directories(common_xml_file_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/common/src
                                                        ${CMAKE_CURRENT_LIST_DIR})
suite_add_fuzzer(common_command_line_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_command_line_fuzz.cpp LIBS vxt_common)
target_include_directories(common_command_line_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/common/src)
