# Tests of the barcode builders, the font finder and the code page window.
tagwright_add_test(barcode_commands_test
  barcode_commands_test.cpp font_finder_search_test.cpp two_byte_codepage_commands_test.cpp)
target_link_libraries(barcode_commands_test PRIVATE tagwright_core)
