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
add_custom_target(staged_resources ALL DEPENDS ${JIGSAW_STAGED_FILES})
