# How INI reading grows with the input's size (what the model tests' huge files no longer claim).
find_package(benchmark REQUIRED)
add_executable(model_bench ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
target_link_libraries(model_bench PRIVATE corvanta_model benchmark::benchmark)
