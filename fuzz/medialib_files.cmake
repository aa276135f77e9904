# Parsers of outside input in the media library's support library: base32
# texts.
suite_add_fuzzer(medialib_base32_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_base32_fuzz.cpp
                 LIBS medialib_support)
