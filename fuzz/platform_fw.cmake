# The application framework's readers of outside bytes: pictures (BMP, GIF)
# and resource sections of module files.
if(TARGET vxt_fw)
  suite_add_fuzzer(platform_fw_picture_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_fw_picture_fuzz.cpp LIBS vxt_fw)
  suite_add_fuzzer(platform_fw_resources_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_fw_resources_fuzz.cpp LIBS vxt_platform)
endif()
