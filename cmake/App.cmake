file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
add_executable(jigsaw ${APP_SOURCES})
target_link_libraries(jigsaw PRIVATE game platform jigsaw_flags)
add_dependencies(jigsaw board_templates staged_resources)
