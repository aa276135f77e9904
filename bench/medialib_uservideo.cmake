# The control's bus module and upload-complete list (media-library
# services): a progress message through the module against a plain post of
# a prebuilt record; GetAll of 10,000 entities against copying them.
if(TARGET medialib_services)
  add_executable(medialib_uservideo_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_uservideo_bench.cpp)
  target_include_directories(medialib_uservideo_bench PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/services/bus/tests
    ${PROJECT_SOURCE_DIR}/medialib/services/testing
    ${PROJECT_SOURCE_DIR}/medialib/services/uservideo/tests)
  target_link_libraries(medialib_uservideo_bench PRIVATE medialib_services benchmark::benchmark)
endif()
