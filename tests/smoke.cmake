corvanta_add_qtest(test_smoke SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_smoke.cpp LIBS corvanta_app)
