# Loading and saving JSON documents of a few megabytes, beside nlohmann's own
# parse and dump of the same documents.
add_executable(json_bench ${CMAKE_CURRENT_LIST_DIR}/json_bench.cpp)
target_link_libraries(json_bench PRIVATE tvbase_json benchmark::benchmark tv_warnings)
