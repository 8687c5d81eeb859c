corvanta_add_qtest(test_composition SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_composition.cpp LIBS corvanta_app)
corvanta_add_qtest(test_text_fit SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_text_fit.cpp LIBS corvanta_composition)
corvanta_add_qtest(test_typesetting SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_typesetting.cpp LIBS corvanta_export)
