# Debian packages through CPack: the game in jigsaw-trails, the content server
# (component "server") in jigsaw-trails-server, their library dependencies
# found by dpkg-shlibdeps. `cpack --config <build>/CPackConfig.cmake` makes them;
# scripts/package.sh does it for a preset.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${JIGSAW_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR PebblePine)
set(CPACK_PACKAGE_CONTACT "PebblePine games <games@pebblepine.example>")
# The prefix the build was configured with, since the server's unit and configuration
# name absolute paths under it: /usr unless the configure named another (see CMakeLists.txt).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(WARNING "Debian packages of this build install under ${CMAKE_INSTALL_PREFIX}, not /usr")
endif()
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME ${JIGSAW_PACKAGE_NAME})
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS ${JIGSAW_PACKAGE_NAME}-server)
# The game opens libcurl at run time (dlopen), where dpkg-shlibdeps does not look; it joins
# the dependencies found there. 7.85 brought the protocol options the game sets.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "${JIGSAW_PACKAGE_NAME}-data (= ${PROJECT_VERSION}), libcurl4 (>= 7.85.0)")

# What is the same on every architecture goes in packages of its own, made once for all.
set(CPACK_DEBIAN_DATA_PACKAGE_NAME ${JIGSAW_PACKAGE_NAME}-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_DESCRIPTION "data of the Jigsaw Trails puzzle game
Scenes, board templates, fonts, sounds, artwork and the starter pictures the
game plays with before it has reached a content server.")
set(CPACK_DEBIAN_SERVERDATA_PACKAGE_NAME ${JIGSAW_PACKAGE_NAME}-server-data)
set(CPACK_DEBIAN_SERVERDATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_SERVERDATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_SERVERDATA_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVERDATA_DESCRIPTION "sample content of the Jigsaw Trails content server
Pictures in five categories with their credits, promotion records and house
ads, served by jigsaw-trails-server out of the box.")
# Each package's own synopsis is the first line of its description; CPack
# indents the rest as Debian's control format wants it. (A package-wide
# summary, CPACK_PACKAGE_DESCRIPTION_SUMMARY or project(DESCRIPTION), would be put
# in front of both.)
set(CPACK_DEBIAN_GAME_DESCRIPTION "jigsaw-puzzle game with pictures from a content server
Pick a category and a picture, choose 12, 48 or 108 pieces and drag them from
the tray onto the board against the clock. The pictures come from a content
server and stay playable offline once downloaded; the best time for every
picture and piece count is kept.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME ${JIGSAW_PACKAGE_NAME}-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${JIGSAW_PACKAGE_NAME}-server-data (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "content server for the Jigsaw Trails puzzle game
Serves the game's category feeds and pictures, promotion records, click counts
and house ads over HTTP from a folder of pictures, with sample content.")

# The server's configuration is the administrator's: an upgrade keeps their edits.
set(JIGSAW_SERVER_CONFFILES ${CMAKE_BINARY_DIR}/packaging/server/conffiles)
file(WRITE ${JIGSAW_SERVER_CONFFILES} "${CMAKE_INSTALL_FULL_SYSCONFDIR}/jigsaw/content-server.conf\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${JIGSAW_SERVER_CONFFILES})

include(CPack)
