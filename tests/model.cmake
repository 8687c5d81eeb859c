corvanta_add_gtest(test_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ini.cpp LIBS corvanta_model)
corvanta_add_gtest(test_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settings.cpp LIBS corvanta_model)
corvanta_add_gtest(test_projectfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_projectfile.cpp LIBS corvanta_model)
