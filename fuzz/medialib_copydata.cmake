# The media-library control's data-copy commands from its host.
if(TARGET medialib_control)
  suite_add_fuzzer(medialib_copydata_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_copydata_fuzz.cpp
                   LIBS medialib_control)
endif()
