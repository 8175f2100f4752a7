# Installing the game as a Linux desktop expects it: the program, its files, the menu entry, the
# icons, the metainfo, the manual page and the texts (cmake --install <build>). The Debian package
# (debian/, built by scripts/package.sh) installs exactly this.
# The installed program looks for its files in the current directory first, as the game always
# did, and in its data folder otherwise; the program in dist/ reads the current directory only.

include(GNUInstallDirs)

set(UFO_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix")
set(UFO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/ufo CACHE STRING
    "Where the game's files go, under the prefix")
set(UFO_APP_ID example.ufo.game CACHE STRING "The desktop's name for the game (reverse domain)")

# --- the installed program: the same game, with its data folder relative to its own place -----
file(RELATIVE_PATH UFO_DATA_FROM_PROGRAM /prefix/${UFO_INSTALL_GAMESDIR} /prefix/${UFO_INSTALL_DATADIR})
# The program in dist/ (ufo_program), with the data folder's place of the installation.
add_executable(ufo_installed ${CMAKE_SOURCE_DIR}/backends/common/install_place.cpp)
target_link_libraries(ufo_installed PRIVATE ufo_program)
target_compile_definitions(ufo_installed PRIVATE UFO_DATA_FROM_PROGRAM="${UFO_DATA_FROM_PROGRAM}")
# Built under another name than the program in dist/, so that `ufo` names that one under every
# generator (Ninja also takes a program's file name as a target name); installed as ufo.
set_target_properties(ufo_installed PROPERTIES OUTPUT_NAME ufo-installed RUNTIME_OUTPUT_DIRECTORY
                                               ${CMAKE_BINARY_DIR}/installed)

# --- icons, drawn from the craft's picture ------------------------------------------------------
# ufo.ico is for Windows and is not installed: it is drawn here so that the tests check it.
set(UFO_ICON_SIZES 16 24 32 48 64 128 256)
set(UFO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(UFO_ICONS ${UFO_ICON_DIR}/ufo.svg ${UFO_ICON_DIR}/ufo.ico)
foreach(size ${UFO_ICON_SIZES})
  list(APPEND UFO_ICONS ${UFO_ICON_DIR}/ufo-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${UFO_ICONS}
  COMMAND ${UFO_MAKE_ICONS} ${CMAKE_SOURCE_DIR}/assets ${UFO_ICON_DIR} ${UFO_ICON_SIZES} svg ico
  DEPENDS ${UFO_MAKE_ICONS} ${UFO_ASSET_SOURCES}
  COMMENT "Drawing the icons")
add_custom_target(icons ALL DEPENDS ${UFO_ICONS})

# --- texts that carry the version and the names -------------------------------------------------
include(${CMAKE_SOURCE_DIR}/cmake/changelog.cmake)
set(UFO_RELEASE_DESCRIPTION)
foreach(note IN LISTS UFO_RELEASE_NOTES)
  string(REPLACE "&" "&amp;" note "${note}")
  string(REPLACE "<" "&lt;" note "${note}")
  string(REPLACE ">" "&gt;" note "${note}")
  string(APPEND UFO_RELEASE_DESCRIPTION "\n          <li>${note}</li>")
endforeach()
# The developers' name in the desktop's reverse-domain form: the game's own without its last part.
string(REGEX REPLACE "\\.[^.]*$" "" UFO_DEVELOPER_ID "${UFO_APP_ID}")
set(UFO_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/ufo.metainfo.xml.in ${UFO_PACKAGING_OUT}/${UFO_APP_ID}.metainfo.xml @ONLY)
# The menu entry starts the program by its full path and the manual page names the data folder,
# both known only once the prefix is: DESTDIR and cmake --install --prefix may choose another
# one than the build did. Debian keeps manual pages and changelogs compressed, without a time stamp.
find_program(UFO_GZIP gzip REQUIRED)
install(CODE "
  set(UFO_GAME_PATH \"\${CMAKE_INSTALL_PREFIX}/${UFO_INSTALL_GAMESDIR}/ufo\")
  set(UFO_DOC_DATA_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${UFO_INSTALL_DATADIR}\")
  set(UFO_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  set(UFO_HOMEPAGE \"${UFO_HOMEPAGE}\")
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
install(PROGRAMS $<TARGET_FILE:ufo_installed> DESTINATION ${UFO_INSTALL_GAMESDIR} RENAME ufo)
install(FILES ${UFO_GAME_FILES} DESTINATION ${UFO_INSTALL_DATADIR})
install(FILES ${UFO_PACKAGING_OUT}/${UFO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${UFO_PACKAGING_OUT}/${UFO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${UFO_ICON_SIZES})
  install(FILES ${UFO_ICON_DIR}/ufo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${UFO_APP_ID}.png)
endforeach()
install(FILES ${UFO_ICON_DIR}/ufo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${UFO_APP_ID}.svg)
install(FILES ${UFO_PACKAGING_OUT}/ufo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The licence where a Debian system keeps it; the package puts its machine-readable
# debian/copyright, which holds the same licence, in its place.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${UFO_PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(BUILD_TESTING)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/package ${CMAKE_BINARY_DIR}/tests/package)
endif()
