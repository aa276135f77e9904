# The control's bus module (media-library services): OnMessage on any block
# from any sender, with a window set.
if(TARGET medialib_services)
  suite_add_fuzzer(medialib_bus_module_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_bus_module_fuzz.cpp LIBS medialib_services)
  target_include_directories(medialib_bus_module_fuzz PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/services/testing
    ${PROJECT_SOURCE_DIR}/medialib/services/uservideo/tests)
endif()
