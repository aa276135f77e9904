# The per-user upload speed file of the media-library control.
if(TARGET medialib_control)
  suite_add_fuzzer(medialib_speedfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_speedfile_fuzz.cpp
                   LIBS medialib_control)
endif()
