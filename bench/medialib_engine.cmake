# The media library's engine services: the catalogue's gzip reader on a
# 10 MB catalogue against one zlib inflate into a buffer of the final size;
# progress blocks from the stand-in engine through the engine message thread
# to the tree window against raw thread messages read with GetMessage.
if(TARGET medialib_services)
  add_executable(medialib_gzip_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_gzip_bench.cpp)
  target_include_directories(medialib_gzip_bench PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/services/music/tests)
  target_link_libraries(medialib_gzip_bench PRIVATE medialib_services ZLIB::ZLIB
    benchmark::benchmark)

  add_executable(medialib_engine_bench ${CMAKE_CURRENT_LIST_DIR}/medialib_engine_bench.cpp)
  target_include_directories(medialib_engine_bench PRIVATE
    ${PROJECT_SOURCE_DIR}/medialib/services/testing
    ${PROJECT_SOURCE_DIR}/medialib/services/engine/testing
    ${PROJECT_SOURCE_DIR}/standins/vodengine/include)
  target_link_libraries(medialib_engine_bench PRIVATE medialib_services benchmark::benchmark)
  if(TARGET vodengine_standin)
    add_dependencies(medialib_engine_bench vodengine_standin)
  endif()
endif()
