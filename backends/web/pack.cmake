# Build step (cmake -P): packs the game's files for the page's file system, the same bytes from any
# build folder: the files go in by name order, the loader names its data file without a folder, and
# the packer's package id (random in its output) is made from the data's digest.
# Usage: cmake -DPYTHON=<python3> -DPACKAGER=<file_packager.py> -DFILES_DIR=<game files> -DDIST=<dist>
#        -P pack.cmake
file(GLOB names RELATIVE ${FILES_DIR} ${FILES_DIR}/*)
list(SORT names)
set(preloads "")
foreach(name ${names})
  list(APPEND preloads --preload ${FILES_DIR}/${name}@/${name})
endforeach()
execute_process(
  COMMAND ${PYTHON} ${PACKAGER} ufo.data ${preloads} --js-output=ufo-data.js --no-node
  WORKING_DIRECTORY ${DIST}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the file packager failed: ${failed}")
endif()

file(SHA256 ${DIST}/ufo.data digest)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" id ${digest})
file(READ ${DIST}/ufo-data.js loader)
string(REGEX REPLACE "\"package_uuid\": \"[^\"]*\"" "\"package_uuid\": \"${id}\"" loader "${loader}")
foreach(folder ${FILES_DIR} ${DIST})
  string(FIND "${loader}" "${folder}" at)
  if(at GREATER -1)
    message(FATAL_ERROR "ufo-data.js names the build's folder ${folder}")
  endif()
endforeach()
file(WRITE ${DIST}/ufo-data.js "${loader}")
