# The tuner plug-in's property archive: loading from any bytes.
if(TARGET tunerfeed_support)
  suite_add_fuzzer(tunerfeed_archive_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tunerfeed_archive_fuzz.cpp
                   LIBS tunerfeed_support)
endif()

# The plug-in's sink filter (any bytes, any cut into samples) and its CA
# reply parser.
if(TARGET tunerfeed_core)
  foreach(name tunerfeed_sink_fuzz tunerfeed_ca_reply_fuzz)
    suite_add_fuzzer(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS tunerfeed_core)
  endforeach()
endif()
