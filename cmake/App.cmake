# The desktop program: its command line and developer commands in a library the
# tests link too, main alone in the executable.
file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp)
add_library(jigsaw_app STATIC ${APP_SOURCES})
target_link_libraries(jigsaw_app PUBLIC game platform jigsaw_cli PRIVATE jigsaw_flags jigsaw_version)

add_executable(jigsaw ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(jigsaw PRIVATE jigsaw_app jigsaw_flags)
add_dependencies(jigsaw board_templates staged_resources)
