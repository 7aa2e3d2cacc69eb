# The generator window's start-up beside a stock Qt window with the same
# content, each in a process of its own, and the cost of select + generate
# for every template beside a bare text area given the same script.
# Both run on a display (scripts/bench.sh gives them a private one).
# The window's library carries its translations as Qt resources, whose link
# needs Qt's targets here too.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(startup_harness ${CMAKE_CURRENT_LIST_DIR}/startup_harness.cpp)
target_link_libraries(startup_harness PRIVATE powershell_window tv_warnings)
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE tv_warnings)
add_dependencies(startup_bench startup_harness)
add_executable(latency_bench ${CMAKE_CURRENT_LIST_DIR}/latency_bench.cpp)
target_link_libraries(latency_bench PRIVATE powershell_window tv_warnings)
# It counts the round trips to the X server by defining the two functions
# they end in; exported, its definitions are the ones Qt's plugin calls.
set_target_properties(latency_bench PROPERTIES ENABLE_EXPORTS ON)
# Under callgrind the press and its floor are counted in instructions
# (package valgrind, which carries the header).
include(CheckIncludeFileCXX)
check_include_file_cxx(valgrind/callgrind.h TV_HAVE_CALLGRIND)
if(TV_HAVE_CALLGRIND)
  target_compile_definitions(latency_bench PRIVATE TV_HAVE_CALLGRIND)
endif()
# What a refused 10 MB paste leaves behind, beside a bare QLineEdit.
add_executable(paste_memory_bench ${CMAKE_CURRENT_LIST_DIR}/paste_memory_bench.cpp)
target_link_libraries(paste_memory_bench PRIVATE tvbase_ui tv_warnings)
