# Building scripts: every template with its examples, and large values.
add_executable(psgen_bench ${CMAKE_CURRENT_LIST_DIR}/psgen_bench.cpp)
target_link_libraries(psgen_bench PRIVATE tvbase_psgen benchmark::benchmark tv_warnings)
