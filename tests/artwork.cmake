# The compiled-in pictures, read back through their resource paths; the wreath painter comes with the composition
# library and the icon painter with its own, so that the committed pictures can be compared with what the generator
# draws.
corvanta_add_qtest(test_artwork
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_artwork.cpp
  LIBS corvanta_dialogs corvanta_composition corvanta_iconpainter)
