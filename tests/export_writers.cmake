corvanta_add_gtest(test_resampler SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_resampler.cpp LIBS corvanta_export)
corvanta_add_gtest(test_bmp_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_bmp_writer.cpp LIBS corvanta_export)
corvanta_add_gtest(test_gif_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_writer.cpp LIBS corvanta_export GIF::GIF)
corvanta_add_gtest(test_jpeg_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_jpeg_writer.cpp LIBS corvanta_export)
corvanta_add_gtest(test_export_pipeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_export_pipeline.cpp
                   LIBS corvanta_export)
corvanta_add_gtest(test_gif_lzw SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_lzw.cpp LIBS corvanta_export GIF::GIF)
# The print export's peak memory at 9999 x 9999, measured in a process of its own. The sanitizer's quarantine keeps
# freed memory resident; a small one keeps the figure the export's own.
add_executable(test_export_memory ${CMAKE_CURRENT_LIST_DIR}/test_export_memory.cpp)
target_link_libraries(test_export_memory PRIVATE corvanta_export GTest::gtest)
corvanta_test_precompile(test_export_memory corvanta_export)
set_target_properties(test_export_memory PROPERTIES AUTOMOC OFF)
add_test(NAME test_export_memory COMMAND test_export_memory)
set_tests_properties(test_export_memory PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16")
