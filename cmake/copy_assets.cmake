# Copies the shipped files beside the executable. ranking.txt holds a player's scores, so an existing
# one is never replaced.
file(GLOB files LIST_DIRECTORIES false "${SRC}/*")
foreach(f IN LISTS files)
  get_filename_component(name "${f}" NAME)
  if(name STREQUAL "ranking.txt")
    if(NOT EXISTS "${DST}/ranking.txt")
      file(COPY_FILE "${f}" "${DST}/ranking.txt")
    endif()
  else()
    # By content, not timestamp: an asset made again within the same second must still be copied.
    file(COPY_FILE "${f}" "${DST}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
