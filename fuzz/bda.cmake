# The broadcast-device layer's simulator configuration parser.
if(TARGET vxt_bda)
  suite_add_fuzzer(bda_sim_config_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/bda_sim_config_fuzz.cpp
                   LIBS vxt_bda)
  target_include_directories(bda_sim_config_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/platform/bda/src)
endif()
