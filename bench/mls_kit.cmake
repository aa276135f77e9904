# The tree list inside the control's layout (flat header subclassed, info
# and tool bars shown): its paint and its bulk insert with one refresh.
if(TARGET medialib_support AND COMMAND mls_target_skin)
  add_executable(mls_kit_layout_bench ${CMAKE_CURRENT_LIST_DIR}/mls_kit_layout_bench.cpp)
  target_link_libraries(mls_kit_layout_bench PRIVATE medialib_support benchmark::benchmark)
  mls_target_skin(mls_kit_layout_bench)
endif()
