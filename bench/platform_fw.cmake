# The application framework: WM_MOUSEMOVE to a window three classes deep
# through the message maps, against the same message to a plain procedure.
if(TARGET vxt_fw)
  add_executable(platform_fw_dispatch_bench ${CMAKE_CURRENT_LIST_DIR}/platform_fw_dispatch_bench.cpp)
  target_link_libraries(platform_fw_dispatch_bench PRIVATE vxt_fw benchmark::benchmark Threads::Threads)
endif()

# The window kit: a template dialog made and destroyed through CDialog,
# against the same windows made directly.
if(TARGET vxt_fw)
  add_executable(platform_fw_dialog_bench ${CMAKE_CURRENT_LIST_DIR}/platform_fw_dialog_bench.cpp)
  target_link_libraries(platform_fw_dialog_bench PRIVATE vxt_fw benchmark::benchmark Threads::Threads)
endif()

# AlphaBlend of a full-HD premultiplied bitmap through DC handles, against a
# plain premultiplied source-over loop.
if(TARGET vxt_fw)
  add_executable(platform_fw_alpha_bench ${CMAKE_CURRENT_LIST_DIR}/platform_fw_alpha_bench.cpp)
  target_link_libraries(platform_fw_alpha_bench PRIVATE vxt_fw benchmark::benchmark Threads::Threads)
endif()
