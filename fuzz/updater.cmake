# Parsers of outside input in the updater core: the update server's version
# replies and the update descriptors.
if(TARGET vxt_updater_core)
  suite_add_fuzzer(updater_version_reply_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_version_reply_fuzz.cpp LIBS vxt_updater_core)
  suite_add_fuzzer(updater_descriptor_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_descriptor_fuzz.cpp LIBS vxt_updater_internal)
endif()
# updatecfg.xml loaded, saved and loaded again.
if(TARGET vxt_updater_core)
  suite_add_fuzzer(updater_config_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_config_fuzz.cpp LIBS vxt_updater_core)
  target_include_directories(updater_config_fuzz PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
