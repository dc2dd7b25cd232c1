# The version every program reports and the installed layout every install
# rule uses, so the game, the content server and the package agree on them.
include(GNUInstallDirs)

# The Debian package's name (its documents go to share/doc/<name>).
set(JIGSAW_PACKAGE_NAME jigsaw-trails)
# The desktop's name of the game: launcher, metainfo and the hicolor icons
# (share/icons/hicolor/<size>x<size>/apps/<id>.png, beside the data folder, where
# the game also takes its window icon from).
set(JIGSAW_APP_ID com.pebblepine.jigsawtrails)
set(JIGSAW_ICON_SIZES 32 48 64 128 256 512)

# Folder names under share/: the game's data, and the content server's own
# data (its sample content in content/).
set(JIGSAW_DATA_NAME jigsaw)
set(JIGSAW_SERVER_DATA_NAME jigsaw-server)
set(JIGSAW_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${JIGSAW_DATA_NAME})
set(JIGSAW_INSTALL_SERVER_DATADIR ${CMAKE_INSTALL_DATADIR}/${JIGSAW_SERVER_DATA_NAME})
set(JIGSAW_INSTALL_SERVER_CONTENTDIR ${JIGSAW_INSTALL_SERVER_DATADIR}/content)

# JIGSAW_VERSION="x.y.z" for the programs that print it.
add_library(jigsaw_version INTERFACE)
target_compile_definitions(jigsaw_version INTERFACE JIGSAW_VERSION="${PROJECT_VERSION}")
