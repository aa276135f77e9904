# The window system: paint of a layered window against memcpy of its
# surface, and a cross-process send against a raw Unix-socket ping-pong.
foreach(name platform_ui_paint_bench platform_ui_send_bench)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE vxt_ui benchmark::benchmark Threads::Threads)
endforeach()

# Presenting on an X server of the benchmark's own, with and without MIT-SHM,
# against memcpy of the same bytes.
if(TARGET vxt_x11_testing)
  add_executable(platform_ui_present_bench ${CMAKE_CURRENT_LIST_DIR}/platform_ui_present_bench.cpp)
  target_link_libraries(platform_ui_present_bench
    PRIVATE vxt_ui vxt_x11_testing benchmark::benchmark Threads::Threads)
endif()
