# Copies resources/ into the build tree's data folder, file by file, so an edit
# to one scene copies one file.
file(GLOB_RECURSE JIGSAW_RESOURCE_FILES CONFIGURE_DEPENDS RELATIVE ${JIGSAW_SOURCE_RESOURCES} ${JIGSAW_SOURCE_RESOURCES}/*)
set(JIGSAW_STAGED_FILES)
foreach(file ${JIGSAW_RESOURCE_FILES})
  add_custom_command(
    OUTPUT ${JIGSAW_GENERATED_RESOURCES}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${JIGSAW_SOURCE_RESOURCES}/${file} ${JIGSAW_GENERATED_RESOURCES}/${file}
    DEPENDS ${JIGSAW_SOURCE_RESOURCES}/${file}
    VERBATIM)
  list(APPEND JIGSAW_STAGED_FILES ${JIGSAW_GENERATED_RESOURCES}/${file})
endforeach()
# The hicolor icons beside the data folder, as installed: the window icon is read from there.
foreach(size ${JIGSAW_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps/${JIGSAW_APP_ID}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/icons/${JIGSAW_APP_ID}-${size}.png ${icon}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icons/${JIGSAW_APP_ID}-${size}.png
    VERBATIM)
  list(APPEND JIGSAW_STAGED_FILES ${icon})
endforeach()
add_custom_target(staged_resources ALL DEPENDS ${JIGSAW_STAGED_FILES})
