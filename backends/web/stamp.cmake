# Build step (cmake -P): gives the page's files one version, a digest of what they hold, and writes
# the page, its manifest and its service worker with it, so that a browser's cache never mixes two
# builds and a new build is told from the old one.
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
# The worker keeps these and the manifest, which is stamped here too.
set(UFO_PAGE_FILES "")
foreach(file ${FILES} manifest.webmanifest)
  if(UFO_PAGE_FILES)
    string(APPEND UFO_PAGE_FILES ", ")
  endif()
  string(APPEND UFO_PAGE_FILES "'${file}'")
endforeach()
# The loader is kept in a file of its own and written into the page, which then needs no further
# request before it starts fetching the game.
file(READ ${SOURCE}/loader.js UFO_LOADER)
if(UFO_LOADER MATCHES "</script")
  message(FATAL_ERROR "loader.js must not hold a closing script tag: it is written inside one")
endif()
string(CONFIGURE "${UFO_LOADER}" UFO_LOADER @ONLY)
foreach(template index.html sw.js manifest.webmanifest)
  configure_file(${SOURCE}/${template} ${DIST}/${template} @ONLY)
endforeach()
