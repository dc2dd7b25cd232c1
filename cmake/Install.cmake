# What `cmake --install` puts under the prefix for a player: the game, its data
# folder (the board templates are installed beside the rule that cuts them, in
# tools/), and what a desktop needs to show it: launcher, icons, metainfo and
# man page; and the content server's sample content (the server installs
# itself from server/).
set(JIGSAW_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
# Where the metainfo's screenshots (packaging/screenshots) are published.
set(JIGSAW_SCREENSHOT_BASE_URL "https://pebblepine.example/jigsawtrails/screenshots"
  CACHE STRING "Web folder holding the screenshots named in the AppStream metainfo")
set(JIGSAW_RELEASE_DATE 2026-12-24)

install(TARGETS jigsaw RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
# The scene format notes are for people editing the files, not for the game.
install(DIRECTORY ${JIGSAW_SOURCE_RESOURCES}/ DESTINATION ${JIGSAW_INSTALL_DATADIR} COMPONENT data
  PATTERN "SCENES.md" EXCLUDE)

install(FILES ${JIGSAW_PACKAGING}/${JIGSAW_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
foreach(size ${JIGSAW_ICON_SIZES})
  install(FILES ${JIGSAW_PACKAGING}/icons/${JIGSAW_APP_ID}-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${JIGSAW_APP_ID}.png COMPONENT game)
endforeach()
install(FILES ${JIGSAW_PACKAGING}/icons/${JIGSAW_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)

set(JIGSAW_METAINFO ${CMAKE_BINARY_DIR}/packaging/${JIGSAW_APP_ID}.metainfo.xml)
configure_file(${JIGSAW_PACKAGING}/${JIGSAW_APP_ID}.metainfo.xml.in ${JIGSAW_METAINFO} @ONLY)
install(FILES ${JIGSAW_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# Man pages and the changelog go compressed, as Debian's policy has them; gzip -n
# keeps the packages reproducible.
function(jigsaw_compressed_file target source destination component)
  add_custom_command(OUTPUT ${source}.gz
    COMMAND gzip -9 -n -c ${source} > ${source}.gz
    DEPENDS ${source}
    COMMENT "Compressing ${target}")
  add_custom_target(${target} ALL DEPENDS ${source}.gz)
  install(FILES ${source}.gz DESTINATION ${destination} COMPONENT ${component})
endfunction()

set(JIGSAW_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/jigsaw.6)
configure_file(${JIGSAW_PACKAGING}/jigsaw.6.in ${JIGSAW_MAN_PAGE} @ONLY)
jigsaw_compressed_file(man_page ${JIGSAW_MAN_PAGE} ${CMAKE_INSTALL_MANDIR}/man6 game)
set(JIGSAW_SERVER_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/jigsaw-content-server.1)
configure_file(${JIGSAW_PACKAGING}/jigsaw-content-server.1.in ${JIGSAW_SERVER_MAN_PAGE} @ONLY)
jigsaw_compressed_file(server_man_page ${JIGSAW_SERVER_MAN_PAGE} ${CMAKE_INSTALL_MANDIR}/man1 server)

# Both packages are native: one changelog, shipped with each.
set(JIGSAW_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${JIGSAW_PACKAGING}/changelog ${JIGSAW_CHANGELOG} COPYONLY)
jigsaw_compressed_file(changelog ${JIGSAW_CHANGELOG} ${CMAKE_INSTALL_DATADIR}/doc/${JIGSAW_PACKAGE_NAME} game)
# Every package has its own documents folder with the changelog and a copyright file that
# lists the licences of what that package ships.
foreach(part "server;-server" "data;-data" "serverdata;-server-data")
  list(GET part 0 component)
  list(GET part 1 suffix)
  install(FILES ${JIGSAW_CHANGELOG}.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${JIGSAW_PACKAGE_NAME}${suffix} COMPONENT ${component})
  install(FILES ${JIGSAW_PACKAGING}/copyright${suffix} RENAME copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${JIGSAW_PACKAGE_NAME}${suffix} COMPONENT ${component})
endforeach()
install(FILES ${JIGSAW_PACKAGING}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${JIGSAW_PACKAGE_NAME} COMPONENT game)

# Whatever content/ holds when installing: the tracked records, and the pictures
# once scripts/setup-content.sh has made them (with their CREDITS.md).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${JIGSAW_INSTALL_SERVER_CONTENTDIR} COMPONENT serverdata
  PATTERN ".*" EXCLUDE)
