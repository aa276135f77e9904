# Benchmarks of the Flash bridge against the stand-in player: the hand-over
# of a 1280 x 720 frame against memcpy of its bytes, and the wake-up from the
# player's frame event to OnNewFrame against a bare futex between processes.
if(TARGET Swfbridge AND TARGET flash_player_standin)
  foreach(name swfbridge_frames_bench swfbridge_wakeup_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/flash/bridge/include
      ${CMAKE_SOURCE_DIR}/flash/bridge/testing)
    target_link_libraries(${name} PRIVATE Swfbridge benchmark::benchmark Threads::Threads)
    target_compile_definitions(${name} PRIVATE
      FLASH_PLAYER_STANDIN="$<TARGET_FILE:flash_player_standin>")
    add_dependencies(${name} flash_player_standin)
  endforeach()
endif()
