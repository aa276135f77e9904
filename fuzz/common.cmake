# Parsers of outside input in the common library.
suite_add_fuzzer(common_language_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_language_fuzz.cpp
                 LIBS vxt_common)
