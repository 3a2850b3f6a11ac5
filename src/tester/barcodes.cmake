# Barcode builders, the font finder and two-byte code page printing.
target_sources(tagwright_core PRIVATE
  barcode_commands.h barcode_commands.cpp
  bitmap_font_table.h
  font_finder_search.h font_finder_search.cpp
  two_byte_codepage_commands.h two_byte_codepage_commands.cpp)
target_sources(tagwright_ui PRIVATE
  barcode_builder_widgets.h barcode_builder_widgets.cpp
  barcode_1d_builder.h barcode_1d_builder.cpp
  barcode_2d_builder.h barcode_2d_builder.cpp
  font_finder_window.h font_finder_window.cpp
  two_byte_codepage_window.h two_byte_codepage_window.cpp)
