# The tree list: a 900 x 600 paint at 1,000 and 100,000 items against memcpy
# of the surface, and 100,000 sorted names appended under ten categories
# with one refresh against std::sort of the same keys.
if(TARGET medialib_support AND COMMAND mls_target_skin)
  foreach(name mls_treelist_paint_bench mls_treelist_fill_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE medialib_support benchmark::benchmark)
    mls_target_skin(${name})
  endforeach()
endif()
