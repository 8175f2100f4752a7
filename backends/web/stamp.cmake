# Build step (cmake -P): gives the page's files one version, a digest of what they hold, and writes
# the page, its manifest and its service worker with it, so that a browser's cache never mixes two
# builds and a new build is told from the old one. The page and the worker also get every file's
# size and SHA-256, so that a file damaged on its way is told from the build's own before it is used
# or kept.
# Usage: cmake -DSOURCE=<backends/web> -DDIST=<dist> -DFILES="a;b;..." -P stamp.cmake
set(digests "")
foreach(file ${FILES})
  file(SHA256 ${DIST}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
foreach(template index.html loader.js sw.js manifest.webmanifest)
  file(SHA256 ${SOURCE}/${template} digest)
  string(APPEND digests "${template} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 UFO_PAGE_VERSION)

# The manifest first: it is one of the files described.
configure_file(${SOURCE}/manifest.webmanifest ${DIST}/manifest.webmanifest @ONLY)
set(entries "")
foreach(file ${FILES} manifest.webmanifest)
  file(SIZE ${DIST}/${file} size)
  file(SHA256 ${DIST}/${file} digest)
  if(entries)
    string(APPEND entries ",")
  endif()
  string(APPEND entries "\"${file}\":{\"size\":${size},\"sha256\":\"${digest}\"}")
endforeach()
# One line of JSON, read by the page's loader and by the worker.
set(UFO_PAGE_BUILD "{\"version\":\"${UFO_PAGE_VERSION}\",\"files\":{${entries}}}")

# The loader is kept in a file of its own and written into the page, which then needs no further
# request before it starts fetching the game.
file(READ ${SOURCE}/loader.js UFO_LOADER)
if(UFO_LOADER MATCHES "</script")
  message(FATAL_ERROR "loader.js must not hold a closing script tag: it is written inside one")
endif()
# The page carries its own SHA-256, worked out with the digest's place holding zeros, so that the
# worker tells a page cut or damaged on its way from a whole one, whichever build it is of; the
# worker knows its own build's page by size and digest too.
string(REPEAT "0" 64 UFO_PAGE_SHA256)
configure_file(${SOURCE}/index.html ${DIST}/index.html @ONLY)
file(READ ${DIST}/index.html page)
string(SHA256 digest "${page}")
string(REPLACE "<meta name=\"ufo-page-sha256\" content=\"${UFO_PAGE_SHA256}\">"
  "<meta name=\"ufo-page-sha256\" content=\"${digest}\">" page "${page}")
file(WRITE ${DIST}/index.html "${page}")
file(SIZE ${DIST}/index.html size)
set(UFO_PAGE_ENTRY "{\"size\":${size},\"sha256\":\"${digest}\"}")
configure_file(${SOURCE}/sw.js ${DIST}/sw.js @ONLY)
