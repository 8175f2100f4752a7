# The build's own tools, defined once: the picture maker (make_assets), the writer of the game's
# screen facts for the test drivers (write_game_facts) and, with UFO_ICON_TOOL, the icon maker
# (make_icons). The root build takes them from here natively; a cross build takes them
# from here too, in the host tools' own build (cmake/host_tools/). Needs UFO_SOURCE_DIR.
include_guard(GLOBAL)

if(NOT TARGET asset_source)
  add_library(asset_source STATIC ${UFO_SOURCE_DIR}/tools/asset_source.cpp)
  target_include_directories(asset_source PUBLIC ${UFO_SOURCE_DIR}/tools ${UFO_SOURCE_DIR})
endif()

add_executable(make_assets ${UFO_SOURCE_DIR}/tools/make_assets.cpp)
target_link_libraries(make_assets PRIVATE asset_source)

# The test drivers' facts of the game's screen, written from the game's own definitions.
add_executable(write_game_facts ${UFO_SOURCE_DIR}/tools/write_game_facts.cpp ${UFO_SOURCE_DIR}/platform/font.cpp)
target_include_directories(write_game_facts PRIVATE ${UFO_SOURCE_DIR})

if(UFO_ICON_TOOL)
  find_package(ZLIB REQUIRED)
  add_executable(make_icons ${UFO_SOURCE_DIR}/tools/make_icons.cpp)
  target_link_libraries(make_icons PRIVATE asset_source ZLIB::ZLIB)
endif()
