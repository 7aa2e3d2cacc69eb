# Each target's headers are reachable only through the targets that link it.
# The repository root is on no include path: a target publishes an include
# folder of its own under the build tree, build/include/<target>/, that
# holds, at each header's path from the repository root, a one-line header
# forwarding to the real one. So `#include "tvbase/ui/widgets.h"` builds only
# in a target that links tvbase_ui, and compiler messages, editors and
# clang-tidy still point at the real file.
#   tv_headers(target PUBLIC|INTERFACE|PRIVATE [header...])
# The headers are paths relative to the current source folder; with none, every
# .h file under it (found again when a header is added).
function(tv_headers target scope)
  set(headers ${ARGN})
  if(NOT headers)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(folder ${PROJECT_BINARY_DIR}/include/${target})
  file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header IN LISTS headers)
    set(real ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    file(CONFIGURE OUTPUT ${folder}/${from_root}/${header} CONTENT "#include \"${real}\"\n" @ONLY)
  endforeach()
  target_include_directories(${target} ${scope} ${folder})
endfunction()
