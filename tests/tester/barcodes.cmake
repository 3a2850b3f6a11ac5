# Tests of the barcode builders, the font finder and the code page window.
tagwright_add_test(barcode_commands_test
  barcode_commands_test.cpp font_finder_search_test.cpp two_byte_codepage_commands_test.cpp)
target_link_libraries(barcode_commands_test PRIVATE tagwright_core)

tagwright_add_test(barcode_windows_test
  barcode_builders_test.cpp font_finder_window_test.cpp two_byte_codepage_window_test.cpp)
target_link_libraries(barcode_windows_test PRIVATE tagwright_ui tagwright_test_doubles tagwright_qt_test_main)
set_target_properties(barcode_windows_test PROPERTIES AUTOMOC ON)

if(TARGET tagwright_vp_harness)
  tagwright_add_test(barcode_end_to_end_test barcode_end_to_end_test.cpp)
  target_link_libraries(barcode_end_to_end_test PRIVATE
    tagwright_ui tagwright_platform tagwright_test_doubles tagwright_vp_harness tagwright_qt_test_main)
endif()
