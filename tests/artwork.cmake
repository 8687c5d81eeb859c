# The compiled-in pictures, read back through their resource paths; the drawing code is built in as well so
# that the committed pictures can be compared with what the generator draws.
corvanta_add_qtest(test_artwork
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_artwork.cpp
          ${PROJECT_SOURCE_DIR}/tools/artwork/LaurelPainter.cpp
          ${PROJECT_SOURCE_DIR}/tools/artwork/IconPainter.cpp
          ${PROJECT_SOURCE_DIR}/tools/artwork/WreathArtwork.cpp
  LIBS corvanta_dialogs)
target_include_directories(test_artwork PRIVATE ${PROJECT_SOURCE_DIR}/tools)
