# The compiled-in pictures, read back through their resource paths; the wreath painter comes with the composition
# library and the icon painter is built in, so that the committed pictures can be compared with what the generator
# draws.
corvanta_add_qtest(test_artwork
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_artwork.cpp
          ${PROJECT_SOURCE_DIR}/tools/artwork/IconPainter.cpp
  LIBS corvanta_dialogs corvanta_composition)
target_include_directories(test_artwork PRIVATE ${PROJECT_SOURCE_DIR}/tools)
