# Barcode builders, the font finder and two-byte code page printing.
target_sources(tagwright_core PRIVATE
  barcode_commands.h barcode_commands.cpp
  bitmap_font_table.h
  font_finder_search.h font_finder_search.cpp
  two_byte_codepage_commands.h two_byte_codepage_commands.cpp)
