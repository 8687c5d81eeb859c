# The artwork generator: draws the wreaths, banner and icons kept in resources/.
add_executable(corvanta-artwork
  ${CMAKE_CURRENT_LIST_DIR}/ArtworkGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/artwork/LaurelPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/artwork/LaurelPainter.h
  ${CMAKE_CURRENT_LIST_DIR}/artwork/IconPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/artwork/IconPainter.h
  ${CMAKE_CURRENT_LIST_DIR}/artwork/WreathArtwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/artwork/WreathArtwork.h)
target_include_directories(corvanta-artwork PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvanta-artwork PRIVATE Qt6::Gui)

# `cmake --build <dir> --target artwork` redraws the pictures in the source tree.
add_custom_target(artwork
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:corvanta-artwork>
          ${PROJECT_SOURCE_DIR}/resources
  DEPENDS corvanta-artwork
  COMMENT "Drawing the wreaths, banner and icons into resources/"
  VERBATIM)
