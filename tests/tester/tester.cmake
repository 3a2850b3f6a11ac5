# Tests of the tester window, the builder loop and the setting, text and
# drawing builders.
tagwright_add_test(tester_commands_test label_commands_test.cpp)
target_link_libraries(tester_commands_test PRIVATE tagwright_core)

tagwright_add_test(tester_window_test
  builder_loop_test.cpp builders_test.cpp tester_window_test.cpp)
target_link_libraries(tester_window_test PRIVATE tagwright_ui tagwright_test_doubles tagwright_qt_test_main)

# End to end against the virtual printer on loopback.
if(TARGET tagwright_vp_harness)
  tagwright_add_test(tester_e2e_test tester_e2e_test.cpp)
  target_link_libraries(tester_e2e_test PRIVATE
    tagwright_ui tagwright_platform tagwright_test_doubles tagwright_vp_harness tagwright_qt_test_main)
endif()
