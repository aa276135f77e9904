# The component layer's readers of outside text: class ids from the registry
# and variant texts a host passes to a dispatch call.
suite_add_fuzzer(platform_com_text_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_com_text_fuzz.cpp LIBS vxt_com)
