# Debian's hardening build flags (fortify, stack protector, stack clash protection,
# control-flow protection, read-only relocations bound at start), as dpkg-buildflags
# gives them with every hardening feature on, for the builds that ship: an optimised
# build outside the sanitizers and fuzzers. Under dpkg-buildpackage the same flags
# come in through the environment as well; repeating them changes nothing.
option(JIGSAW_HARDENING "Build with Debian's hardening flags (optimised builds)" ON)
# Not in the browser build: WebAssembly has no stack protector to link, nor ELF relocations.
if(JIGSAW_HARDENING AND NOT JIGSAW_SANITIZE AND NOT JIGSAW_FUZZ AND NOT EMSCRIPTEN)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  set(hardening_compile "")
  set(hardening_link "")
  if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag ${flags})
        # Only the hardening: optimisation, debug info and path maps stay the build type's.
        if(flag MATCHES "^-D_FORTIFY_SOURCE|^-fstack-protector|^-fstack-clash-protection|^-fcf-protection|^-Wformat|^-Werror=format-security")
          list(APPEND hardening_compile ${flag})
        elseif(flag MATCHES "^-Wl,-z,")
          list(APPEND hardening_link ${flag})
        endif()
      endforeach()
    endforeach()
  else()
    set(hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection
                          -Wformat -Werror=format-security)
    set(hardening_link -Wl,-z,relro -Wl,-z,now)
  endif()
  list(REMOVE_DUPLICATES hardening_compile)
  list(REMOVE_DUPLICATES hardening_link)
  # Fortify needs the optimiser; a debug build would only warn about it.
  set(optimised "$<NOT:$<CONFIG:Debug>>")
  foreach(flag ${hardening_compile})
    add_compile_options("$<${optimised}:${flag}>")
  endforeach()
  foreach(flag ${hardening_link})
    add_link_options("$<${optimised}:${flag}>")
  endforeach()
  # Debian's compiler makes position-independent executables by default.
  message(STATUS "Hardening (optimised builds): ${hardening_compile} ${hardening_link}")
endif()
