# The kit's root module: files, version, per-user data directory, JSON documents.
find_package(nlohmann_json 3 REQUIRED)
add_library(tvbase files.cpp pending_temporary.cpp json_files.cpp json_reader.cpp json_writer.cpp store.cpp)
target_include_directories(tvbase PUBLIC ${PROJECT_SOURCE_DIR})
# PUBLIC: the document type of the interface is nlohmann's; tvbase.h holds the version.
target_link_libraries(tvbase PUBLIC nlohmann_json::nlohmann_json tvbase_version
                             PRIVATE tvbase_utf8 tv_warnings)
