corvanta_add_qtest(test_main_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_layout.cpp LIBS corvanta_gui)
corvanta_add_qtest(test_main_formatting SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_formatting.cpp LIBS corvanta_gui)
corvanta_add_qtest(test_main_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_files.cpp LIBS corvanta_gui)
corvanta_add_qtest(test_main_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_export.cpp LIBS corvanta_gui)
