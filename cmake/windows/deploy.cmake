# Installs beside the Windows programs what they load at run time, so that the
# installed folder runs as it is on any Windows machine: the Qt libraries, the
# platform, style and .ico image plugins, and the compiler's runtime; and the
# notices and licences of those libraries at the top of the folder.
option(TV_DEPLOY_RUNTIME "Install the Qt and compiler runtime beside the Windows programs" ON)
if(NOT WIN32 OR NOT TV_BUILD_UI OR NOT TV_DEPLOY_RUNTIME)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets) # its targets, in this directory too

install(FILES ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION bin)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION bin/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION bin/styles)
install(FILES $<TARGET_FILE:Qt6::QICOPlugin> DESTINATION bin/imageformats)

if(MINGW)
  # The compiler's own libraries, as its driver finds them.
  foreach(library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
      message(FATAL_ERROR "The compiler does not know where ${library} is")
    endif()
    install(FILES ${found} DESTINATION bin)
  endforeach()
elseif(MSVC)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION bin)
  include(InstallRequiredSystemLibraries)
endif()
