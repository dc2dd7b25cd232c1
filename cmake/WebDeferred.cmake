# Run at build time (cmake -P) for the browser build: the resources a first visit does not wait
# for are copied out of the packed data into a folder served beside the page, and listed (size,
# content hash, path) in a file the packed data does carry, so the game knows what to fetch and
# whether what it kept from an earlier version is still the same.
#   -DROOT=<staged resources> -DOUT=<folder served beside the page> -DLIST=<list file>
#   -DFILES=<paths relative to ROOT, separated by |>
string(REPLACE "|" ";" files "${FILES}")
set(text "# size hash path: resources fetched after the first frame (see platform/resources/DeferredResources.h)\n")
file(REMOVE_RECURSE ${OUT})
foreach(file IN LISTS files)
  file(SIZE ${ROOT}/${file} size)
  file(SHA256 ${ROOT}/${file} hash)
  string(SUBSTRING ${hash} 0 16 hash)
  get_filename_component(folder ${OUT}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${ROOT}/${file} ${OUT}/${file} ONLY_IF_DIFFERENT)
  string(APPEND text "${size} ${hash} ${file}\n")
endforeach()
file(WRITE ${LIST}.new "${text}")
file(COPY_FILE ${LIST}.new ${LIST} ONLY_IF_DIFFERENT)
file(REMOVE ${LIST}.new)
