# Player libraries: a paint of a full-view on-screen window against a memcpy
# of its surface, and the player message test against an empty call.
if(TARGET player_test_support)
  add_executable(player_osd_paint_bench ${CMAKE_CURRENT_LIST_DIR}/player_osd_paint_bench.cpp)
  target_link_libraries(player_osd_paint_bench PRIVATE
    player_test_support vxt_com vxt_ui benchmark::benchmark)
endif()
if(TARGET Tunedeck)
  add_executable(player_message_test_bench ${CMAKE_CURRENT_LIST_DIR}/player_message_test_bench.cpp)
  target_include_directories(player_message_test_bench PRIVATE ${CMAKE_SOURCE_DIR}/player/include
                             ${CMAKE_SOURCE_DIR}/platform/testing)
  target_link_libraries(player_message_test_bench PRIVATE Tunedeck benchmark::benchmark)
endif()
# The view's close (Escape to the loop's end) against a queue send answered by
# a post, its creation against loading its skin alone, and moves of a window
# holding a view against the same moves of a window alone (it runs itself
# again from an application folder holding the stand-in skin).
if(TARGET player_test_support)
  add_executable(player_view_bench ${CMAKE_CURRENT_LIST_DIR}/player_view_bench.cpp)
  target_link_libraries(player_view_bench PRIVATE
    player_test_support vxt_com vxt_ui benchmark::benchmark)
  add_dependencies(player_view_bench deck_standin_app vendor_player_standins)
endif()
# The Castdeck view's plus key to the host against a direct send.
if(TARGET player_test_support)
  add_executable(player_volume_key_bench ${CMAKE_CURRENT_LIST_DIR}/player_volume_key_bench.cpp)
  target_link_libraries(player_volume_key_bench PRIVATE
    player_test_support vxt_com vxt_ui benchmark::benchmark)
  add_dependencies(player_volume_key_bench online_player_standins)
endif()
