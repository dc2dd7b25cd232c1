# One place for the compile flags every target of ours shares.
add_library(jigsaw_flags INTERFACE)
target_compile_options(jigsaw_flags INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(EMSCRIPTEN)
  # emscripten's clang spells the same check its own way.
  target_compile_options(jigsaw_flags INTERFACE -Wshadow-uncaptured-local)
else()
  target_compile_options(jigsaw_flags INTERFACE -Wshadow=local)
endif()
if(JIGSAW_WERROR)
  target_compile_options(jigsaw_flags INTERFACE -Werror)
endif()
if(JIGSAW_SANITIZE)
  target_compile_options(jigsaw_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(jigsaw_flags INTERFACE -fsanitize=address,undefined)
endif()
# g++ 12 reports -Wrestrict and -Wstringop-overflow inside its own <string> and
# <algorithm> at -O3 for code that is fine (known false positives of that version).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  target_compile_options(jigsaw_flags INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
