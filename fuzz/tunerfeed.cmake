# The tuner plug-in's property archive: loading from any bytes.
if(TARGET tunerfeed_support)
  suite_add_fuzzer(tunerfeed_archive_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tunerfeed_archive_fuzz.cpp
                   LIBS tunerfeed_support)
endif()
