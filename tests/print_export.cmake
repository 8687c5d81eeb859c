corvanta_add_gtest(test_png_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_png_writer.cpp LIBS corvanta_export)
# Links the dialogs for the old export dialog's lock arithmetic, which the print sizes must agree with.
corvanta_add_gtest(test_print_size SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_print_size.cpp
                   LIBS corvanta_export corvanta_dialogs)
corvanta_add_qtest(test_print_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_print_export.cpp LIBS corvanta_export)
corvanta_add_qtest(test_print_production SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_print_production.cpp
                   LIBS corvanta_export corvanta_render PkgConfig::LCMS2)
