# Copies the shipped files beside the executable. ranking.txt holds a player's scores, so an existing
# one is never replaced.
file(GLOB files LIST_DIRECTORIES false "${SRC}/*")
foreach(f IN LISTS files)
  get_filename_component(name "${f}" NAME)
  if(name STREQUAL "ranking.txt")
    if(NOT EXISTS "${DST}/ranking.txt")
      file(COPY "${f}" DESTINATION "${DST}")
    endif()
  else()
    file(COPY "${f}" DESTINATION "${DST}")
  endif()
endforeach()
