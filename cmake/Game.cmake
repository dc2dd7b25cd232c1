# The game itself: one folder per subsystem, all written against platform/ only.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/config/*.cpp
  ${CMAKE_SOURCE_DIR}/sound/*.cpp
  ${CMAKE_SOURCE_DIR}/puzzle/*.cpp
  ${CMAKE_SOURCE_DIR}/catalogue/*.cpp
  ${CMAKE_SOURCE_DIR}/ads/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(game PUBLIC platform PRIVATE jigsaw_flags)
# The content server the game asks for its feeds, fixed at build time; and the app's id, which
# also names the launcher, the icons and the metainfo.
target_compile_definitions(game PRIVATE JIGSAW_FEED_BASE_URL="${JIGSAW_FEED_BASE_URL}" JIGSAW_APP_ID="${JIGSAW_APP_ID}")
