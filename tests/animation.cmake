corvanta_add_qtest(test_animation SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_animation.cpp LIBS corvanta_animation)
target_include_directories(test_animation PRIVATE ${CMAKE_CURRENT_LIST_DIR})
