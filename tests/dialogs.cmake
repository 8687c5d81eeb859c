corvanta_add_qtest(test_options_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_options_dialog.cpp LIBS corvanta_dialogs)
corvanta_add_qtest(test_about SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_about.cpp LIBS corvanta_dialogs)
target_compile_definitions(test_about PRIVATE CORVANTA_MANUAL="${PROJECT_SOURCE_DIR}/doc/manual/index.html")
corvanta_add_qtest(test_export_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_export_dialog.cpp LIBS corvanta_dialogs)
# A modal window left unanswered would wait forever; fail instead.
set_tests_properties(test_options_dialog test_about test_export_dialog PROPERTIES TIMEOUT 120)
