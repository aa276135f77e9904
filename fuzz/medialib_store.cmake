# The media-library control's store: bytes as each of its files through the
# loads.
if(TARGET medialib_control)
  suite_add_fuzzer(medialib_store_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_store_fuzz.cpp
                   LIBS medialib_control)
endif()
