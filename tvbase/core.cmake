# The kit's root module: files, version, per-user data directory, JSON documents.
add_library(tvbase files.cpp)
target_include_directories(tvbase PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tvbase PRIVATE tv_warnings)
