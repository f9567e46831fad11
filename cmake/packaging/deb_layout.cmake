# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the packages' trees before the
# .debs are made (one tree per package, CPACK_TEMPORARY_DIRECTORY/<component>):
# - Debian keeps games in /usr/games, so the program moves there from /usr/bin
#   (a plain `cmake --install` keeps bin/, where a user's prefix has it on
#   PATH), and the compiler's .comment and .note sections, which nothing
#   reads, are stripped off it as Debian strips its own packages;
# - what lintian reports wrongly about it is said (cmake/packaging/lintian-overrides);
# - springfling-data gets the copyright and changelog every package carries.
set(game ${CPACK_TEMPORARY_DIRECTORY}/game)
set(data ${CPACK_TEMPORARY_DIRECTORY}/data)
if(NOT EXISTS ${game}/usr/bin/springfling OR NOT IS_DIRECTORY ${data}/usr/share/springfling)
  message(FATAL_ERROR "deb_layout.cmake: no usr/bin/springfling in ${game} or no usr/share/springfling in ${data}")
endif()
file(MAKE_DIRECTORY ${game}/usr/games)
file(RENAME ${game}/usr/bin/springfling ${game}/usr/games/springfling)
file(REMOVE_RECURSE ${game}/usr/bin)
execute_process(COMMAND ${CPACK_SF_STRIP} --remove-section=.comment --remove-section=.note
                        ${game}/usr/games/springfling
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "deb_layout.cmake: ${CPACK_SF_STRIP} failed on usr/games/springfling")
endif()

file(MAKE_DIRECTORY ${game}/usr/share/lintian/overrides)
file(COPY_FILE ${CPACK_SF_SOURCE_DIR}/cmake/packaging/lintian-overrides ${game}/usr/share/lintian/overrides/springfling)

file(MAKE_DIRECTORY ${data}/usr/share/doc/springfling-data)
foreach(f copyright changelog.gz)
  file(COPY_FILE ${game}/usr/share/doc/springfling/${f} ${data}/usr/share/doc/springfling-data/${f})
endforeach()
