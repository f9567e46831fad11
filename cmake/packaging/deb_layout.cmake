# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the package's tree before the
# .deb is made: Debian keeps games in /usr/games, so the program moves there
# from /usr/bin (a plain `cmake --install` keeps bin/, where a user's prefix
# has it on PATH); and the compiler's .comment and .note sections, which
# nothing reads, are stripped off it as Debian strips its own packages.
set(root ${CPACK_TEMPORARY_DIRECTORY})
if(NOT EXISTS ${root}/usr/bin/springfling)
  message(FATAL_ERROR "deb_layout.cmake: no usr/bin/springfling in ${root}")
endif()
file(MAKE_DIRECTORY ${root}/usr/games)
file(RENAME ${root}/usr/bin/springfling ${root}/usr/games/springfling)
file(REMOVE_RECURSE ${root}/usr/bin)
execute_process(COMMAND ${CPACK_SF_STRIP} --remove-section=.comment --remove-section=.note
                        ${root}/usr/games/springfling
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "deb_layout.cmake: ${CPACK_SF_STRIP} failed on usr/games/springfling")
endif()

# What lintian reports wrongly about the package (cmake/packaging/lintian-overrides).
file(MAKE_DIRECTORY ${root}/usr/share/lintian/overrides)
file(COPY_FILE ${CPACK_SF_SOURCE_DIR}/cmake/packaging/lintian-overrides ${root}/usr/share/lintian/overrides/springfling)
