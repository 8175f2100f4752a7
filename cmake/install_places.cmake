# Where installed things end up. Each folder of the installation may be given under the prefix
# (games, share/games/ufo) or absolute (/usr/share/games/ufo), as GNUInstallDirs allows.
include_guard(GLOBAL)

# The full path of place: itself when absolute, otherwise under prefix.
function(ufo_installed_path out place prefix)
  if(IS_ABSOLUTE "${place}")
    set(path "${place}")
  else()
    set(path "${prefix}/${place}")
  endif()
  # One slash between parts, whatever the prefix ends with.
  string(REGEX REPLACE "/+" "/" path "${path}")
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# How the installed program finds its data folder. Both under the prefix: relative to the
# program's own folder, so that the installation can be moved or staged anywhere. Either absolute:
# the data folder's full path, which an absolute place fixes for good.
function(ufo_data_from_program out gamesdir datadir prefix)
  if(NOT IS_ABSOLUTE "${gamesdir}" AND NOT IS_ABSOLUTE "${datadir}")
    file(RELATIVE_PATH path /prefix/${gamesdir} /prefix/${datadir})
  else()
    ufo_installed_path(path "${datadir}" "${prefix}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
