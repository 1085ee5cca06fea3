# Fails when an include crosses a layer the wrong way. The compiler already stops a Qt or SDL include in a
# game folder, but not one written with its folder (<SDL2/SDL.h>) or one in /usr/include (<fluidsynth.h>).
#   cmake -DROOT=<source folder> -P check_layers.cmake
set(faults "")
function(check folder pattern what)
  file(GLOB files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" hits REGEX "${pattern}")
    foreach(hit IN LISTS hits)
      file(RELATIVE_PATH name "${ROOT}" "${f}")
      list(APPEND faults "${name}: ${hit}  (${what})")
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

set(platform_header "^[ \t]*#[ \t]*include[ \t]*[<\"](Q|SDL|fluidsynth|toolkit/native\\.h|toolkit/audio\\.h)")
foreach(game_folder shell floor sound ranking windows)
  check(${game_folder} "${platform_header}" "game code sees no Qt or SDL")
endforeach()
check(windows "^[ \t]*#[ \t]*include[ \t]*\"shell/" "the small windows are given what they use")
check(toolkit "^[ \t]*#[ \t]*include[ \t]*\"(shell|floor|sound|ranking|windows)/"
      "the toolkit knows nothing of the game")

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
