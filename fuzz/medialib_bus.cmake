# The message bus's payload readers (media-library services). Seeds: the
# record tests of a test build write them to
# <test build>/fuzz-seeds/medialib_bus_payload.
if(TARGET medialib_services)
  suite_add_fuzzer(medialib_bus_payload_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_bus_payload_fuzz.cpp LIBS medialib_services)
  target_include_directories(medialib_bus_payload_fuzz PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/services/bus/tests)
endif()
