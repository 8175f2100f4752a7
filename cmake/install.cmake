# Installing the game as a Linux desktop expects it, and the Debian package made from that.
#   cmake --install <build>            the program, its files, menu entry, icons, metainfo, manual
#   cpack -G DEB (in <build>)          ufo_<version>_amd64.deb
# The installed program looks for its files in the current directory first, as the game always
# did, and in its data folder otherwise; the program in dist/ reads the current directory only.

include(GNUInstallDirs)

set(UFO_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix")
set(UFO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/ufo CACHE STRING
    "Where the game's files go, under the prefix")
set(UFO_APP_ID example.ufo.game CACHE STRING "The desktop's name for the game (reverse domain)")
set(UFO_HOMEPAGE https://ufo.example CACHE STRING
    "Where the game is published; the metainfo's screenshot is docs/screenshot.png there")
set(UFO_MAINTAINER "Ufo maintainers <maintainers@ufo.example>" CACHE STRING "The package's maintainer")

# --- the installed program: the same game, with its data folder relative to its own place -----
file(RELATIVE_PATH UFO_DATA_FROM_PROGRAM /prefix/${UFO_INSTALL_GAMESDIR} /prefix/${UFO_INSTALL_DATADIR})
# Made of whatever the program in dist/ is made of.
get_target_property(UFO_PROGRAM_SOURCES ufo SOURCES)
get_target_property(UFO_PROGRAM_LIBRARIES ufo LINK_LIBRARIES)
add_executable(ufo_installed ${UFO_PROGRAM_SOURCES})
target_link_libraries(ufo_installed PRIVATE ${UFO_PROGRAM_LIBRARIES})
target_compile_definitions(ufo_installed PRIVATE UFO_DATA_FROM_PROGRAM="${UFO_DATA_FROM_PROGRAM}")
set_target_properties(ufo_installed PROPERTIES OUTPUT_NAME ufo RUNTIME_OUTPUT_DIRECTORY
                                               ${CMAKE_BINARY_DIR}/installed)

# --- icons, drawn from the craft's picture ------------------------------------------------------
find_package(ZLIB REQUIRED)
add_executable(make_icons tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE asset_source ZLIB::ZLIB)
set(UFO_ICON_SIZES 32 64 128 256)
set(UFO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(UFO_ICONS)
foreach(size ${UFO_ICON_SIZES})
  list(APPEND UFO_ICONS ${UFO_ICON_DIR}/ufo-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${UFO_ICONS}
  COMMAND make_icons ${CMAKE_SOURCE_DIR}/assets ${UFO_ICON_DIR} ${UFO_ICON_SIZES}
  DEPENDS make_icons ${UFO_ASSET_SOURCES}
  COMMENT "Drawing the icons")
add_custom_target(icons ALL DEPENDS ${UFO_ICONS})

# --- texts that carry the version and the names -------------------------------------------------
set(UFO_RELEASE_DATE 2026-12-22) # of this version; also in packaging/changelog
set(UFO_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/ufo.metainfo.xml.in ${UFO_PACKAGING_OUT}/${UFO_APP_ID}.metainfo.xml @ONLY)
# The menu entry starts the program by its full path and the manual page names the data folder,
# both known only once the prefix is: cpack and cmake --install --prefix may choose another one
# than the build did. Debian keeps manual pages and changelogs compressed, without a time stamp.
find_program(UFO_GZIP gzip REQUIRED)
install(CODE "
  set(UFO_GAME_PATH \"\${CMAKE_INSTALL_PREFIX}/${UFO_INSTALL_GAMESDIR}/ufo\")
  set(UFO_DOC_DATA_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${UFO_INSTALL_DATADIR}\")
  set(UFO_APP_ID \"${UFO_APP_ID}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(UFO_RELEASE_DATE \"${UFO_RELEASE_DATE}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/ufo.desktop.in\"
                 \"${UFO_PACKAGING_OUT}/${UFO_APP_ID}.desktop\" @ONLY)
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/ufo.6.in\" \"${UFO_PACKAGING_OUT}/ufo.6\" @ONLY)
  foreach(text \"${UFO_PACKAGING_OUT}/ufo.6\" \"${CMAKE_SOURCE_DIR}/packaging/changelog\")
    get_filename_component(name \"\${text}\" NAME)
    execute_process(COMMAND \"${UFO_GZIP}\" -9nc \"\${text}\"
                    OUTPUT_FILE \"${UFO_PACKAGING_OUT}/\${name}.gz\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"cannot compress \${text}\")
    endif()
  endforeach()")

# --- what goes where ----------------------------------------------------------------------------
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS ufo_installed RUNTIME DESTINATION ${UFO_INSTALL_GAMESDIR})
install(FILES ${UFO_GAME_FILES} DESTINATION ${UFO_INSTALL_DATADIR})
install(FILES ${UFO_PACKAGING_OUT}/${UFO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${UFO_PACKAGING_OUT}/${UFO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${UFO_ICON_SIZES})
  install(FILES ${UFO_ICON_DIR}/ufo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${UFO_APP_ID}.png)
endforeach()
install(FILES ${UFO_PACKAGING_OUT}/ufo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${UFO_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package -------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ufo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${UFO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "land a flying saucer gently on a random landscape")
set(CPACK_PACKAGE_DESCRIPTION
    "A small arcade game: steer a saucer with three thrusters over a landscape of
flat pads and slopes, new in every game, against gravity and with a limited
tank, and touch down gently. Come down too hard and it bursts into pieces.
The texts on screen are Hungarian.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${UFO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(BUILD_TESTING)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/package ${CMAKE_BINARY_DIR}/tests/package)
endif()
