# The media library's engine blocks and music catalogue (media-library
# services): the in-memory gzip reader, the two catalogue file loaders and
# the engine's heap blocks.
if(TARGET medialib_services)
  foreach(name medialib_gzip_fuzz medialib_catalogue_fuzz medialib_engine_block_fuzz)
    suite_add_fuzzer(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS medialib_services)
  endforeach()
endif()
