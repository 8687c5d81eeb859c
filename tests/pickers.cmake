corvanta_add_qtest(test_pickers SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pickers.cpp LIBS corvanta_controls)
corvanta_add_qtest(test_canvas_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_canvas_controls.cpp
                   LIBS corvanta_controls)
