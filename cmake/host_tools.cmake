# The build's own tools (make_assets, write_game_facts) run on the machine that builds, whatever the game is built
# for. Natively they are ordinary targets of this build; when cross-compiling (the Windows exe, the
# page) they are built once more with the host's compiler in a build folder of their own
# (cmake/host_tools/).
#
# Gives UFO_MAKE_ASSETS, the command to run (a target name, for add_custom_command's COMMAND and
# DEPENDS), and UFO_MAKE_ASSETS_FILE, the file to add to DEPENDS so that a rebuilt tool remakes
# what it made (empty natively, where the target name does that); likewise UFO_WRITE_GAME_FACTS
# and UFO_WRITE_GAME_FACTS_FILE for the test drivers' facts of the game's screen. With the tests, the cross builds
# also get UFO_SEND_CLOSE_HOST: the window tests' close helper, which talks to the X server. The
# page, the Windows game and the installed game also get the icon maker (UFO_MAKE_ICONS and
# UFO_MAKE_ICONS_FILE, likewise), for the page's manifest and favicon and the icon files. The
# tools themselves are defined in cmake/build_tools.cmake.
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING)
  # The installed game's icons need the icon maker.
  set(UFO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
  set(UFO_ICON_TOOL ${UFO_WINDOW})
  include(${CMAKE_SOURCE_DIR}/cmake/build_tools.cmake)
  set(UFO_MAKE_ASSETS make_assets)
  set(UFO_MAKE_ASSETS_FILE)
  set(UFO_MAKE_ICONS make_icons)
  set(UFO_MAKE_ICONS_FILE)
  set(UFO_WRITE_GAME_FACTS write_game_facts)
  set(UFO_WRITE_GAME_FACTS_FILE)
  return()
endif()

include(ExternalProject)
set(UFO_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host_tools)
set(UFO_MAKE_ASSETS_HOST ${UFO_HOST_TOOLS_DIR}/make_assets)
set(UFO_WRITE_GAME_FACTS_HOST ${UFO_HOST_TOOLS_DIR}/write_game_facts)
set(UFO_HOST_BYPRODUCTS ${UFO_MAKE_ASSETS_HOST} ${UFO_WRITE_GAME_FACTS_HOST})
# CTest is included later; its BUILD_TESTING is on unless it was turned off. The page has no window tests.
if((NOT DEFINED BUILD_TESTING OR BUILD_TESTING) AND NOT EMSCRIPTEN)
  set(UFO_HOST_TEST_TOOLS ON)
  set(UFO_SEND_CLOSE_HOST ${UFO_HOST_TOOLS_DIR}/send_close)
  list(APPEND UFO_HOST_BYPRODUCTS ${UFO_SEND_CLOSE_HOST})
else()
  set(UFO_HOST_TEST_TOOLS OFF)
endif()
if(EMSCRIPTEN OR WIN32)
  set(UFO_HOST_ICONS ON)
  list(APPEND UFO_HOST_BYPRODUCTS ${UFO_HOST_TOOLS_DIR}/make_icons)
else()
  set(UFO_HOST_ICONS OFF)
endif()
# A clean environment for the inner configure: the cross compiler must not leak into it.
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host_tools
  BINARY_DIR ${UFO_HOST_TOOLS_DIR}
  CMAKE_COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=CMAKE_TOOLCHAIN_FILE ${CMAKE_COMMAND}
  CMAKE_ARGS -DUFO_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release -DUFO_TEST_TOOLS=${UFO_HOST_TEST_TOOLS}
             -DUFO_ICON_TOOL=${UFO_HOST_ICONS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${UFO_HOST_BYPRODUCTS})
add_executable(make_assets IMPORTED GLOBAL)
set_target_properties(make_assets PROPERTIES IMPORTED_LOCATION ${UFO_MAKE_ASSETS_HOST})
add_dependencies(make_assets host_tools)
set(UFO_MAKE_ASSETS make_assets)
set(UFO_MAKE_ASSETS_FILE ${UFO_MAKE_ASSETS_HOST})
add_executable(write_game_facts IMPORTED GLOBAL)
set_target_properties(write_game_facts PROPERTIES IMPORTED_LOCATION ${UFO_WRITE_GAME_FACTS_HOST})
add_dependencies(write_game_facts host_tools)
set(UFO_WRITE_GAME_FACTS write_game_facts)
set(UFO_WRITE_GAME_FACTS_FILE ${UFO_WRITE_GAME_FACTS_HOST})
if(UFO_HOST_ICONS)
  add_executable(make_icons IMPORTED GLOBAL)
  set_target_properties(make_icons PROPERTIES IMPORTED_LOCATION ${UFO_HOST_TOOLS_DIR}/make_icons)
  add_dependencies(make_icons host_tools)
  set(UFO_MAKE_ICONS make_icons)
  set(UFO_MAKE_ICONS_FILE ${UFO_HOST_TOOLS_DIR}/make_icons)
endif()
