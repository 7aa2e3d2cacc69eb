cmake_minimum_required(VERSION 3.25)
# Writes the pseudo-locale OUT from the source texts IN (a Qt Linguist .ts
# file): every text bracketed and lengthened by a third, so that a window
# shown in it tells at a glance which of its texts no translator can reach
# and where a longer translation would be cut off. Placeholders (%1) and
# XML escapes are kept as they are.
#   cmake -DIN=tarnvale_en.ts -DOUT=tarnvale_pseudo.ts -P pseudo_locale.cmake
file(READ "${IN}" text)
set(result "")
while(TRUE)
  string(FIND "${text}" "<source>" start)
  if(start EQUAL -1)
    break()
  endif()
  math(EXPR after_tag "${start} + 8")
  string(SUBSTRING "${text}" 0 ${after_tag} before)
  string(APPEND result "${before}")
  string(SUBSTRING "${text}" ${after_tag} -1 text)
  string(FIND "${text}" "</source>" end)
  string(SUBSTRING "${text}" 0 ${end} source)
  string(SUBSTRING "${text}" ${end} -1 text)
  string(LENGTH "${source}" length)
  math(EXPR padding "(${length} + 2) / 3")
  string(REPEAT "~" ${padding} tildes)
  # The translation that follows this source, empty in the source texts.
  string(REGEX REPLACE "^(</source>[^<]*)<translation[^>]*>[^<]*</translation>"
                       "\\1<translation>[${source}${tildes}]</translation>" text "${text}")
  string(APPEND result "${source}")
endwhile()
string(APPEND result "${text}")
string(REGEX REPLACE "language=\"en[A-Z_]*\"" "language=\"en_XA\"" result "${result}")
file(WRITE "${OUT}" "${result}")
