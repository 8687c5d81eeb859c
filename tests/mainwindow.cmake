corvanta_add_qtest(test_main_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_layout.cpp LIBS corvanta_app)
corvanta_add_qtest(test_main_formatting SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_formatting.cpp LIBS corvanta_app)
corvanta_add_qtest(test_main_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_files.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/FailingAllocation.cpp LIBS corvanta_app)
corvanta_add_qtest(test_main_access SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_access.cpp LIBS corvanta_app)
corvanta_add_qtest(test_main_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_export.cpp LIBS corvanta_app)
corvanta_add_qtest(test_guarded_application SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_guarded_application.cpp LIBS corvanta_app)
corvanta_add_qtest(test_print_export_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_print_export_dialog.cpp LIBS corvanta_app)
corvanta_add_qtest(test_main_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_history.cpp LIBS corvanta_app)
corvanta_add_qtest(test_recovery SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_recovery.cpp LIBS corvanta_app)
corvanta_add_qtest(test_main_fit SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_fit.cpp LIBS corvanta_app)
corvanta_add_qtest(test_print_production_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_print_production_dialog.cpp
                   LIBS corvanta_app)
corvanta_add_qtest(test_main_colors SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_colors.cpp LIBS corvanta_app)
corvanta_add_qtest(test_animation_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_animation_dialog.cpp LIBS corvanta_app)
# A modal window left unanswered would wait forever; fail instead.
set_tests_properties(test_animation_dialog PROPERTIES TIMEOUT 180)
