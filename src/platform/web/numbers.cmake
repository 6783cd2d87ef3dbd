# Writes OUT (game_numbers.js, an ES module of the page) from the game's C++
# headers: the modifier bits of a key (dom_keys.h), the bits of the results of
# the page's calls (page_calls.h), the gamepad's buttons in their bit order
# (platform/gamepad.h), the text fonts (platform/graphics.h), the game's file
# names and labyrinth record size (game/rules.h), and the game of the day's
# speed and labyrinth (game/daily.h). A number that is not found fails the
# build, naming it.
# cmake -DSRC=<the source tree's src/> -DOUT=<game_numbers.js> -P numbers.cmake
set(lines "")

# snake_number(HEADER NAME): `export const NAME = value;` for the line
# `constexpr <type> NAME = value;` of SRC/HEADER (a number or a string).
function(snake_number header name)
  file(READ "${SRC}/${header}" text)
  if(NOT text MATCHES "constexpr [a-z0-9_ *]+ ${name} = ([0-9]+|\"[^\"]*\");")
    message(FATAL_ERROR "numbers.cmake: no constexpr ${name} in ${SRC}/${header}")
  endif()
  set(value "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^\"(.*)\"$" "'\\1'" value "${value}")
  set(lines "${lines}export const ${name} = ${value};  // ${header}\n" PARENT_SCOPE)
endfunction()

foreach(name kDomCtrl kDomAlt kDomMeta kDomAltGraph kDomShift)
  snake_number(platform/web/dom_keys.h ${name})
endforeach()
foreach(name kKeyClaimed kKeyPushed kPadTyped kPadDigitShift)
  snake_number(platform/web/page_calls.h ${name})
endforeach()
foreach(name DEFAULT_FONT SANS_SERIF_FONT GOTHIC_FONT)
  snake_number(platform/graphics.h ${name})
endforeach()
foreach(name kTableFile kTableScratchFile kSettingsFile kSettingsScratchFile kLevelFile kHelpFile
             kLevelRecordSize)
  snake_number(game/rules.h ${name})
endforeach()
foreach(name kDailySpeed kDailyLabyrinth)
  snake_number(game/daily.h ${name})
endforeach()

# The buttons of enum class PadButton, in order: bit n of the page's button
# word is button n.
file(READ "${SRC}/platform/gamepad.h" text)
if(NOT text MATCHES "enum class PadButton {([^}]*)}")
  message(FATAL_ERROR "numbers.cmake: no enum class PadButton in ${SRC}/platform/gamepad.h")
endif()
string(REGEX REPLACE "//[^\n]*" "" body "${CMAKE_MATCH_1}")
string(REGEX REPLACE "[ \n]" "" body "${body}")
string(REGEX REPLACE ",$" "" body "${body}")
string(REPLACE "," "', '" body "${body}")
snake_number(platform/gamepad.h kPadButtons)
set(lines "${lines}export const kPadButtonNames = ['${body}'];  // platform/gamepad.h\n")

set(head "// Written by the build (src/platform/web/numbers.cmake) from the game's C++\n")
string(APPEND head "// headers, named after each line: the numbers that cross between the page and\n")
string(APPEND head "// the game. Edit the headers, not this file.\n")
file(WRITE "${OUT}.new" "${head}${lines}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
