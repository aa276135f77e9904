# The dialog library's strings file reader.
suite_add_fuzzer(osd_strings_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/osd_strings_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/osd/src/dialog_strings.cpp
  LIBS vxt_platform vxt_common TinyXML::TinyXML)
target_include_directories(osd_strings_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/osd/src)
