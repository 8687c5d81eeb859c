# The artwork generator: draws the wreaths, banner and icons kept in resources/.
# The wreaths come from the program's own painter (composition/WreathArtwork), the icons from the generator's.
add_executable(corvanta-artwork ${CMAKE_CURRENT_LIST_DIR}/ArtworkGenerator.cpp)
target_link_libraries(corvanta-artwork PRIVATE corvanta_iconpainter corvanta_composition Qt6::Gui)

# `cmake --build <dir> --target artwork` redraws the pictures in the source tree.
add_custom_target(artwork
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:corvanta-artwork>
          ${PROJECT_SOURCE_DIR}/resources
  DEPENDS corvanta-artwork
  COMMENT "Drawing the wreaths, banner and icons into resources/"
  VERBATIM)
