# Autosave and typing with the edit history on, through the real window (a small timed program).
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(history_bench ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp)
target_link_libraries(history_bench PRIVATE corvanta_gui Qt6::Test)
