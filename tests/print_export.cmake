corvanta_add_gtest(test_png_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_png_writer.cpp LIBS corvanta_imaging)
