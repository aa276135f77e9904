# The window system: paint of a layered window against memcpy of its
# surface, and a cross-process send against a raw Unix-socket ping-pong.
foreach(name platform_ui_paint_bench platform_ui_send_bench)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE vxt_ui benchmark::benchmark Threads::Threads)
endforeach()
