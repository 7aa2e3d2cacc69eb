# The Windows packages of the installed folder (cpack in the build folder):
# a ZIP to unpack anywhere, and a per-user installer that needs no
# administrator rights (NSIS.template.in beside this file).
if(NOT WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME "Tarnvale PowerShell Generator")
set(CPACK_PACKAGE_VENDOR "Tarnvale")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Writes ready-to-review PowerShell scripts")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tarnvale PowerShell Generator")
set(CPACK_PACKAGE_FILE_NAME "tarnvale-powershell-${PROJECT_VERSION}-windows-x64")
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_NSIS_PACKAGE_NAME "Tarnvale PowerShell Generator")
set(CPACK_NSIS_DISPLAY_NAME "Tarnvale PowerShell Generator")
# Read by the project's own installer template (CPack passes on CPACK_ names only).
set(CPACK_TV_ICON "${PROJECT_SOURCE_DIR}/icon.ico")
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
include(CPack)
