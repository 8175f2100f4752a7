# Wires a program of the game to what it needs beside its code:
#
#   ufo_wire_program(<target> STORE <store>
#                    [DATA_FOLDER INSTALLED|OWN] [DATA_FROM_PROGRAM <path>]
#                    [OUTPUT_DIRECTORY <dir> | TEST])
#
# - The game's files: the program is built after them, and lands in the ready-to-run folder
#   (dist/) beside them, under every generator; OUTPUT_DIRECTORY puts it elsewhere. A TEST program
#   stays in its own build folder and is told where the files are (UFO_DIST_DIR).
# - STORE: the file store it reads them through (UFO_STORE is the system's own), linked as objects.
# - DATA_FOLDER INSTALLED: the installed game's fallback when the current directory holds no
#   palette, with the program's own install_place.cpp saying where that folder lies:
#   DATA_FROM_PROGRAM, relative to the program's folder, for an installed program; nowhere for the
#   one in dist/. The program's main calls UseInstalledDataFolder(InstalledDataFolder).
#   DATA_FOLDER OWN: only the look-up, for a program that finds its folder itself (the exe's own).
function(ufo_wire_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "STORE;DATA_FOLDER;DATA_FROM_PROGRAM;OUTPUT_DIRECTORY" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ufo_wire_program(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_STORE)
    message(FATAL_ERROR "ufo_wire_program(${target}): a program needs a STORE to read the game's files")
  endif()
  add_dependencies(${target} game_files)
  target_link_libraries(${target} PRIVATE ${arg_STORE})
  if(arg_TEST)
    target_compile_definitions(${target} PRIVATE UFO_DIST_DIR="${UFO_DIST_DIR}")
  elseif(arg_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
  else()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${UFO_DIST_OUTPUT_DIR})
  endif()
  if(arg_DATA_FOLDER STREQUAL "INSTALLED")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/backends/common/install_place.cpp)
    target_link_libraries(${target} PRIVATE ufo_data_folder)
    if(arg_DATA_FROM_PROGRAM)
      target_compile_definitions(${target} PRIVATE UFO_DATA_FROM_PROGRAM="${arg_DATA_FROM_PROGRAM}")
    endif()
  elseif(arg_DATA_FOLDER STREQUAL "OWN")
    target_link_libraries(${target} PRIVATE ufo_data_folder)
  elseif(arg_DATA_FOLDER OR arg_DATA_FROM_PROGRAM)
    message(FATAL_ERROR "ufo_wire_program(${target}): DATA_FOLDER is INSTALLED or OWN")
  endif()
endfunction()
