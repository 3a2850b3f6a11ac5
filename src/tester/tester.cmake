# The tester window, the builder loop and the setting, text and drawing
# builders with the unit converter.
target_sources(tagwright_core PRIVATE
  units.h units.cpp
  label_commands.h label_commands.cpp
  multi_send.h multi_send.cpp)
target_sources(tagwright_ui PRIVATE
  builder_loop.h builder_loop.cpp
  builder_widgets.h builder_widgets.cpp
  tester_text.h tester_text.cpp
  tester_window.h tester_window.cpp
  label_setting_builder.h label_setting_builder.cpp
  printing_setting_builder.h printing_setting_builder.cpp
  printing_copies_builder.h printing_copies_builder.cpp
  bitmap_text_builder.h bitmap_text_builder.cpp
  vector_text_builder.h vector_text_builder.cpp
  block_draw_builder.h block_draw_builder.cpp
  character_set_window.h character_set_window.cpp
  convert_unit_window.h convert_unit_window.cpp)
