# Where an installation puts the game and where the installed program looks for its files, for
# folders given under the prefix and absolute ones.
#   cmake -DSOURCE=<source folder> -P install_places_test.cmake
include(${SOURCE}/cmake/install_places.cmake)

set(failures 0)
# games folder | data folder | prefix | what the program is built with | the data folder's full path
set(cases
    "games|share/games/ufo|/usr|../share/games/ufo|/usr/share/games/ufo"
    "games|/usr/share/games/ufo|/usr|/usr/share/games/ufo|/usr/share/games/ufo"
    "/usr/games|share/games/ufo|/usr|/usr/share/games/ufo|/usr/share/games/ufo"
    "/opt/ufo/bin|/opt/ufo/data|/usr|/opt/ufo/data|/opt/ufo/data"
    "bin|share/ufo|/opt/ufo/|../share/ufo|/opt/ufo/share/ufo"
    "games|share/games/ufo/|/|../share/games/ufo|/share/games/ufo"
    "games|/usr/share//games/ufo/|/usr|/usr/share/games/ufo|/usr/share/games/ufo")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 gamesdir)
  list(GET parts 1 datadir)
  list(GET parts 2 prefix)
  list(GET parts 3 expected_program)
  list(GET parts 4 expected_full)
  ufo_data_from_program(program "${gamesdir}" "${datadir}" "${prefix}")
  ufo_installed_path(full "${datadir}" "${prefix}")
  if(NOT program STREQUAL expected_program OR NOT full STREQUAL expected_full)
    message(SEND_ERROR "${gamesdir} ${datadir} under ${prefix}: the program looks in '${program}' "
                       "(not '${expected_program}'), the manual page names '${full}' (not '${expected_full}')")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
list(LENGTH cases count)
message(STATUS "${count} cases, ${failures} failed")
