# Windows resources of a program: the icon, version information from the
# project's one version, and a manifest (UTF-8 code page, long paths,
# supported Windows versions). One .rc that MinGW's windres and MSVC's rc both
# compile carries all three.
set(TV_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(tv_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  set(TV_RC_NAME ${target})
  set(TV_RC_DESCRIPTION "${description}")
  set(TV_RC_ICON "${PROJECT_SOURCE_DIR}/icon.ico")
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(TV_RC_MANIFEST "${folder}/${target}.manifest")
  configure_file(${TV_WINDOWS_DIR}/program.manifest.in ${TV_RC_MANIFEST} @ONLY)
  configure_file(${TV_WINDOWS_DIR}/program.rc.in ${folder}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
  set_property(SOURCE ${folder}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${TV_RC_ICON} ${TV_RC_MANIFEST})
  if(MSVC)
    # The manifest comes from the .rc; the linker must not add one of its own.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
