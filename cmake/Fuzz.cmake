# The libFuzzer build: clang only. Every object gets the fuzzer's coverage hooks
# and AddressSanitizer + UndefinedBehaviorSanitizer; only the fuzz programs link
# libFuzzer's main. jigsaw_flags is not used here: its warning set is g++'s
# (clang has no -Wshadow=local), so the same warnings are spelled for clang.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "JIGSAW_FUZZ needs clang (the fuzz preset uses clang++-14), not ${CMAKE_CXX_COMPILER_ID}")
endif()

set(JIGSAW_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

add_library(jigsaw_fuzz_instrument INTERFACE)
target_compile_options(jigsaw_fuzz_instrument INTERFACE -fsanitize=fuzzer-no-link ${JIGSAW_FUZZ_SANITIZERS})
target_link_options(jigsaw_fuzz_instrument INTERFACE -fsanitize=address,undefined)

add_library(jigsaw_fuzz_warnings INTERFACE)
target_compile_options(jigsaw_fuzz_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow-uncaptured-local -Wnon-virtual-dtor)
if(JIGSAW_WERROR)
  target_compile_options(jigsaw_fuzz_warnings INTERFACE -Werror)
endif()

# A fuzz program: NAME.cpp (and any extra sources) linked with libFuzzer's main.
function(jigsaw_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${name}.cpp ${FUZZ_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES} jigsaw_fuzz_instrument jigsaw_fuzz_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${name})
endfunction()
