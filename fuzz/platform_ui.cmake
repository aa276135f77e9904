# The window system's PNG loader (images from skin folders are outside input).
suite_add_fuzzer(platform_ui_png_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ui_png_fuzz.cpp
                 LIBS vxt_ui)
# Packets between processes on the window threads' sockets.
suite_add_fuzzer(platform_ui_packets_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ui_packets_fuzz.cpp LIBS vxt_ui)
target_include_directories(platform_ui_packets_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/platform/ui/src)
# The per-user clipboard file.
suite_add_fuzzer(platform_ui_clipboard_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ui_clipboard_fuzz.cpp LIBS vxt_ui)
target_include_directories(platform_ui_clipboard_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/platform/ui/src)
# Dialog templates in their text form.
suite_add_fuzzer(platform_ui_dialog_template_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ui_dialog_template_fuzz.cpp LIBS vxt_ui)
# The file list of files dragged from other programs (X11 display).
suite_add_fuzzer(platform_ui_uri_list_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ui_uri_list_fuzz.cpp LIBS vxt_ui)
target_include_directories(platform_ui_uri_list_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/platform/ui/src)
