corvanta_add_qtest(test_composition SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_composition.cpp LIBS corvanta_app)
