# The window's texts for translators: tarnvale_en.ts holds the source texts
# of the window and of the kit (lupdate keeps it up to date: the
# update_translations target; scripts/lint.sh fails when it would change).
# Built from it is a pseudo-locale (pseudo_locale.cmake) that the translation
# test shows the window in. The .qm files are built into `target` as
# resources under :/i18n, where install_translation looks for them.
# Without Qt's Linguist tools the window is built with its English texts only.
function(tv_translations target)
  find_package(Qt6 QUIET COMPONENTS LinguistTools)
  if(NOT TARGET Qt6::lrelease OR NOT TARGET Qt6::lupdate)
    message(STATUS "Qt Linguist tools not found: the window is built without translations")
    return()
  endif()
  set(folder ${PROJECT_SOURCE_DIR}/translations)
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tvbase/ui/*.cpp ${PROJECT_SOURCE_DIR}/tvbase/ui/*.h
    ${PROJECT_SOURCE_DIR}/tvbase/ui/internal/*.h
    ${PROJECT_SOURCE_DIR}/apps/powershell/*.cpp ${PROJECT_SOURCE_DIR}/apps/powershell/*.h)
  qt_add_lupdate(${target} TS_FILES ${folder}/tarnvale_en.ts SOURCES ${sources}
                 OPTIONS -locations none -no-obsolete -silent)

  set(pseudo_ts ${CMAKE_CURRENT_BINARY_DIR}/tarnvale_pseudo.ts)
  set(pseudo_qm ${CMAKE_CURRENT_BINARY_DIR}/tarnvale_pseudo.qm)
  add_custom_command(OUTPUT ${pseudo_ts}
    COMMAND ${CMAKE_COMMAND} -DIN=${folder}/tarnvale_en.ts -DOUT=${pseudo_ts}
            -P ${folder}/pseudo_locale.cmake
    DEPENDS ${folder}/tarnvale_en.ts ${folder}/pseudo_locale.cmake
    VERBATIM)
  add_custom_command(OUTPUT ${pseudo_qm}
    COMMAND Qt6::lrelease -silent ${pseudo_ts} -qm ${pseudo_qm}
    DEPENDS ${pseudo_ts} Qt6::lrelease
    VERBATIM)
  qt_add_resources(${target} tarnvale_translations PREFIX /i18n
                   BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${pseudo_qm})
endfunction()
