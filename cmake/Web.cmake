# The browser build: jigsaw.js (to load from our own page, web/), jigsaw.wasm, and
# jigsaw.data holding the data folder, mounted at /share/<name> where the game
# looks for it beside its executable (SDL's base path is / in the browser).
set_target_properties(jigsaw PROPERTIES SUFFIX ".js")
# The browser test reads the scene through the probe, where the game has one.
set(JIGSAW_WEB_EXTRA_EXPORTS "")
if(EXISTS ${CMAKE_SOURCE_DIR}/app/SceneProbe.cpp)
  set(JIGSAW_WEB_EXTRA_EXPORTS ",_JigsawProbe")
endif()
# The board templates are most of the data, and the menu needs none of them: they are served
# beside the page (deferred/) and fetched after the first frame (DeferredResources.h). The
# packed data carries their list.
set(JIGSAW_DEFERRED_FILES)
set(JIGSAW_DEFERRED_EXCLUDES)
foreach(file IN LISTS JIGSAW_BOARD_TEMPLATES)
  file(RELATIVE_PATH relative ${JIGSAW_GENERATED_RESOURCES} ${file})
  list(APPEND JIGSAW_DEFERRED_FILES ${relative})
  list(APPEND JIGSAW_DEFERRED_EXCLUDES "SHELL:--exclude-file */${relative}")
endforeach()
set(JIGSAW_DEFERRED_LIST ${JIGSAW_GENERATED_RESOURCES}/Deferred.txt)
string(REPLACE ";" "|" deferred_arg "${JIGSAW_DEFERRED_FILES}")
add_custom_command(
  OUTPUT ${JIGSAW_DEFERRED_LIST}
  COMMAND ${CMAKE_COMMAND} -DROOT=${JIGSAW_GENERATED_RESOURCES} -DOUT=${CMAKE_BINARY_DIR}/deferred
          -DLIST=${JIGSAW_DEFERRED_LIST} "-DFILES=${deferred_arg}" -P ${CMAKE_SOURCE_DIR}/cmake/WebDeferred.cmake
  DEPENDS ${JIGSAW_BOARD_TEMPLATES} ${CMAKE_SOURCE_DIR}/cmake/WebDeferred.cmake
  COMMENT "Listing the resources fetched after the first frame"
  VERBATIM)
add_custom_target(deferred_resources DEPENDS ${JIGSAW_DEFERRED_LIST})
add_dependencies(deferred_resources board_templates)
target_link_options(jigsaw PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sFETCH=1
  -sFETCH_SUPPORT_INDEXEDDB=0
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,ccall]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free${JIGSAW_WEB_EXTRA_EXPORTS}]
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/share/${JIGSAW_DATA_NAME}@/share/${JIGSAW_DATA_NAME}"
  # The page is served beside the content, and what a first visit fetched stays in the browser's
  # storage: the installed game's starter pictures would only lengthen the first download.
  "SHELL:--exclude-file */Starter*"
  ${JIGSAW_DEFERRED_EXCLUDES}
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/platform/app/WebPre.js")
set_property(TARGET jigsaw APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/app/WebPre.js ${JIGSAW_DEFERRED_LIST})
# The data file is packed at link time: link after the templates and resources are staged.
add_dependencies(jigsaw board_templates staged_resources deferred_resources)
# The game's own sources read the promotion XML; on the desktop its header is the system's.
target_link_libraries(game PRIVATE pugixml::pugixml)
