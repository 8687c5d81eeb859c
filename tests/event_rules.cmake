corvanta_add_qtest(test_event_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_event_rules.cpp LIBS corvanta_controls)
