add_executable(looks_bench ${CMAKE_CURRENT_LIST_DIR}/looks_bench.cpp)
target_link_libraries(looks_bench PRIVATE corvanta_composition)
