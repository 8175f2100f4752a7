# What every program of the Windows build is built with, so that ufo.exe is what a Windows player
# and a packager expect: hardened where the compiler can, and the same to the byte wherever and
# whenever it is built from the same sources.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(${CMAKE_SOURCE_DIR}/cmake/changelog.cmake)

# Debug information for the separate debug file, without the build's own folders in it or in
# __FILE__: two checkouts in different places give the same objects.
# The build folder may lie inside the source folder: its map comes last, so that it is the one used.
add_compile_options(-g -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

# The stack protector, where the compiler has its run-time (linked in, as the rest is).
set(CMAKE_REQUIRED_FLAGS -fstack-protector-strong)
set(CMAKE_REQUIRED_LINK_OPTIONS -fstack-protector-strong)
check_cxx_source_compiles("int main(int count, char** values) { char name[64]; return values[0][count] + name[count % 64]; }"
                          UFO_HAVE_STACK_PROTECTOR)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(UFO_HAVE_STACK_PROTECTOR)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
endif()

# -O2, as a distribution builds its programs: -O3's unrolled and widened copies make the exe a
# third larger for no frame a player sees.
foreach(language C CXX)
  string(REPLACE "-O3" "-O2" CMAKE_${language}_FLAGS_RELEASE "${CMAKE_${language}_FLAGS_RELEASE}")
endforeach()

# Remote desktop sessions need no compatibility shims for a program that does not touch the
# system's folders or INI files.
add_link_options(-Wl,--tsaware)

# The linker and objcopy write the time stamp from SOURCE_DATE_EPOCH, and the PE checksum from the
# bytes: the release's own time makes both the same in every build.
set(UFO_RELEASE_TIME_ENV ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${UFO_RELEASE_EPOCH})
set(CMAKE_CXX_LINKER_LAUNCHER ${UFO_RELEASE_TIME_ENV})

# The licence's holder, for the version resource: the first "Copyright" line of LICENSE.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE UFO_COPYRIGHT_LINE REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT UFO_COPYRIGHT_LINE MATCHES "^Copyright \\(c\\) [0-9, -]+ (.+)$")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) <years> <holder>\"")
endif()
set(UFO_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
set(UFO_COPYRIGHT "${UFO_COPYRIGHT_LINE}")
