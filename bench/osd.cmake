# Dialog library: repaint of a message box at 1920 x 1080 against a memcpy of
# the same surface.
add_executable(osd_paint_bench ${CMAKE_CURRENT_LIST_DIR}/osd_paint_bench.cpp)
target_link_libraries(osd_paint_bench PRIVATE
  Panelkit osd_skin_painter vxt_ui vxt_platform benchmark::benchmark)
