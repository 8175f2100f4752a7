# Installing the game as a Linux desktop expects it: the program, its files, the menu entry, the
# icons, the metainfo, the manual page and the texts (cmake --install <build>). The Debian package
# (debian/, built by scripts/package.sh) installs exactly this.
# The installed program looks for its files in the current directory first, as the game always
# did, and in its data folder otherwise; the program in dist/ reads the current directory only.

include(GNUInstallDirs)

include(${CMAKE_SOURCE_DIR}/cmake/install_places.cmake)

set(UFO_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix or absolute")
set(UFO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/ufo CACHE STRING
    "Where the game's files go, under the prefix or absolute")
set(UFO_APP_ID example.ufo.game CACHE STRING "The desktop's name for the game (reverse domain)")

# --- the installed program: the same game, with the place of its data folder -------------------
ufo_data_from_program(UFO_DATA_FROM_PROGRAM "${UFO_INSTALL_GAMESDIR}" "${UFO_INSTALL_DATADIR}" "${CMAKE_INSTALL_PREFIX}")
# The program in dist/ (ufo_program), with the data folder's place of the installation.
add_executable(ufo_installed)
target_link_libraries(ufo_installed PRIVATE ufo_program)
ufo_wire_program(ufo_installed STORE ${UFO_STORE} DATA_FOLDER INSTALLED DATA_FROM_PROGRAM "${UFO_DATA_FROM_PROGRAM}")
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
# The changelog goes into the docs folder, unless a Debian package's own tool puts it there (as
# changelog.Debian.gz, which is then the name the manual page gives).
option(UFO_INSTALL_CHANGELOG "Install debian/changelog as the game's changelog" ON)
set(UFO_DOC_CHANGELOG changelog.gz CACHE STRING "The changelog's name in the docs folder")
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/install_places.cmake\")
  ufo_installed_path(UFO_GAME_PATH \"${UFO_INSTALL_GAMESDIR}/ufo\" \"\${CMAKE_INSTALL_PREFIX}\")
  ufo_installed_path(UFO_DOC_DATA_FOLDER \"${UFO_INSTALL_DATADIR}\" \"\${CMAKE_INSTALL_PREFIX}\")
  ufo_installed_path(UFO_DOC_DIR \"${CMAKE_INSTALL_DOCDIR}\" \"\${CMAKE_INSTALL_PREFIX}\")
  set(UFO_DOC_CHANGELOG \"${UFO_DOC_CHANGELOG}\")
  set(UFO_HOMEPAGE \"${UFO_HOMEPAGE}\")
  set(UFO_APP_ID \"${UFO_APP_ID}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(UFO_RELEASE_DATE \"${UFO_RELEASE_DATE}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/ufo.desktop.in\"
                 \"${UFO_PACKAGING_OUT}/${UFO_APP_ID}.desktop\" @ONLY)
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/ufo.6.in\" \"${UFO_PACKAGING_OUT}/ufo.6\" @ONLY)
  foreach(text \"${UFO_PACKAGING_OUT}/ufo.6\" \"${UFO_CHANGELOG_FILE}\")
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
if(UFO_INSTALL_CHANGELOG)
  install(FILES ${UFO_PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(BUILD_TESTING)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/package ${CMAKE_BINARY_DIR}/tests/package)
endif()
