corvanta_add_gtest(test_resampler SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_resampler.cpp LIBS corvanta_imaging)
corvanta_add_gtest(test_bmp_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_bmp_writer.cpp LIBS corvanta_imaging)
corvanta_add_gtest(test_gif_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_writer.cpp LIBS corvanta_imaging GIF::GIF)
corvanta_add_gtest(test_jpeg_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_jpeg_writer.cpp LIBS corvanta_imaging)
corvanta_add_gtest(test_export_pipeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_export_pipeline.cpp
                   LIBS corvanta_imaging)
corvanta_add_gtest(test_gif_lzw SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_lzw.cpp LIBS corvanta_imaging GIF::GIF)
