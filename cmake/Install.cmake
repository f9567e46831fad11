# What `cmake --install` and `cpack -G DEB` put under the prefix (install
# component "data", the package springfling-data: share/springfling/; the
# component "game", the package springfling: the rest):
#   bin/springfling                          (games/springfling in the .deb)
#   share/springfling/assets/...             the scenes and pictures
#   share/springfling/content/ui/*.png       the interface's icons, made by the build (cmake/UiPictures.cmake)
#   share/springfling/fonts/wqy-microhei.ttc the CJK font, bundled
#   share/applications/springfling.desktop
#   share/metainfo/org.example.springfling.metainfo.xml  the entry for software centres (AppStream)
#   share/icons/hicolor/scalable/apps/springfling.svg, .../NxN/apps/springfling.png for N of SF_ICON_SIZES
#   share/man/man6/springfling.6.gz          the manual page
#   share/doc/springfling/copyright, changelog.gz (the game's and the font's licences; the releases)
# The executable finds share/springfling from its own place (src/app/resources.h).
# The build tree gets the same share/ folder at its top, with links to the
# source's assets and the font, so that the built game and the tests run
# from the build tree as the installed game runs from the prefix. Everything
# installed that the build makes is made by the target sf_share, which the
# program depends on: building `--target springfling` is enough to install.

include(GNUInstallDirs)

# Who makes the package, set here once: the .deb's Maintainer, the changelog
# and the AppStream entry. The release date goes with the project's version.
set(SF_DEVELOPER_NAME "The springfling developers")
set(SF_MAINTAINER_EMAIL "springfling@example.org")
set(SF_MAINTAINER "${SF_DEVELOPER_NAME} <${SF_MAINTAINER_EMAIL}>")
# The AppStream id, the home page's domain reversed.
set(SF_APP_ID org.example.springfling)
set(SF_RELEASE_DATE 2027-01-03)
set(SF_RELEASE_DATE_RFC2822 "Sun, 03 Jan 2027 12:00:00 +0000")

set(SF_SHARE_BUILD ${PROJECT_BINARY_DIR}/share)
set(SF_DATA_BUILD ${SF_SHARE_BUILD}/springfling)
file(MAKE_DIRECTORY ${SF_DATA_BUILD}/fonts)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${SF_DATA_BUILD}/assets SYMBOLIC)

# The font: Debian's fonts-wqy-microhei file, bundled (the phone has no
# system font to find either, and the pictures stay the same on every machine).
find_file(SF_FONT_FILE wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH)
if(SF_FONT_FILE)
  file(CREATE_LINK ${SF_FONT_FILE} ${SF_DATA_BUILD}/fonts/wqy-microhei.ttc SYMBOLIC)
else()
  message(WARNING "wqy-microhei.ttc not found (fonts-wqy-microhei): the game draws no text")
endif()

# The icon: drawn once as SVG, rendered by rsvg-convert (cmake/UiPictures.cmake
# finds it too) to PNG at each of the sizes the icon theme looks for. The window
# takes the 256-pixel one (src/app/resources.h).
set(SF_ICON_SVG ${PROJECT_SOURCE_DIR}/assets/icons/springfling.svg)
find_program(SF_RSVG_CONVERT rsvg-convert REQUIRED)
set(SF_ICON_SIZES 16 32 48 64 128 256 512)
set(sf_share_files)
foreach(px IN LISTS SF_ICON_SIZES)
  set(dir ${SF_SHARE_BUILD}/icons/hicolor/${px}x${px}/apps)
  add_custom_command(OUTPUT ${dir}/springfling.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${SF_RSVG_CONVERT} -w ${px} -h ${px} -o ${dir}/springfling.png ${SF_ICON_SVG}
    DEPENDS ${SF_ICON_SVG}
    COMMENT "Rendering the icon at ${px}x${px}"
    VERBATIM)
  list(APPEND sf_share_files ${dir}/springfling.png)
  install(FILES ${dir}/springfling.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps
    COMPONENT game)
endforeach()

# The manual page, from cmake/packaging/springfling.6 with the version filled
# in, compressed as Debian keeps manual pages (no name or time stamp in the gzip
# header, so the same page gives the same bytes).
set(SF_MAN_PAGE ${SF_SHARE_BUILD}/man/man6/springfling.6)
configure_file(${PROJECT_SOURCE_DIR}/cmake/packaging/springfling.6 ${SF_MAN_PAGE} @ONLY)
add_custom_command(OUTPUT ${SF_MAN_PAGE}.gz
  COMMAND gzip -9nkf ${SF_MAN_PAGE}
  DEPENDS ${SF_MAN_PAGE}
  COMMENT "Compressing the manual page"
  VERBATIM)
list(APPEND sf_share_files ${SF_MAN_PAGE}.gz)

# The changelog, in Debian's format (share/doc/springfling/changelog.gz).
set(SF_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/cmake/packaging/changelog.in ${SF_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${SF_CHANGELOG}.gz
  COMMAND gzip -9nkf ${SF_CHANGELOG}
  DEPENDS ${SF_CHANGELOG}
  COMMENT "Compressing the changelog"
  VERBATIM)
list(APPEND sf_share_files ${SF_CHANGELOG}.gz)

# The AppStream entry, naming the pictures of docs/look.md as its screenshots
# (under the project's home page; tests/app/install_test.cpp checks that each
# is in docs/look/).
set(SF_SCREENSHOTS
  "1_title.png|The shop at the start, before the launch"
  "3_launch.png|The launch off the spring pen"
  "5_flight.png|The pair in flight over the road"
  "6_prop_hit.png|The pair meets a rebound pad"
  "7_road_change.png|The new road and its sky"
  "8_result.png|The result panel: the distance and the coins")
set(SF_METAINFO_SCREENSHOTS "")
set(sf_kind " type=\"default\"")
foreach(shot IN LISTS SF_SCREENSHOTS)
  string(REPLACE "|" ";" shot "${shot}")
  list(GET shot 0 file)
  list(GET shot 1 caption)
  string(APPEND SF_METAINFO_SCREENSHOTS "    <screenshot${sf_kind}>\n"
    "      <caption>${caption}</caption>\n"
    "      <image type=\"source\" width=\"540\" height=\"960\">${PROJECT_HOMEPAGE_URL}/docs/look/${file}</image>\n"
    "    </screenshot>\n")
  set(sf_kind "")
endforeach()
set(SF_METAINFO ${SF_SHARE_BUILD}/metainfo/${SF_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/cmake/packaging/springfling.metainfo.xml.in ${SF_METAINFO} @ONLY)

add_custom_target(sf_share ALL DEPENDS ${sf_share_files})
add_dependencies(springfling sf_share)

# Licences: the game's, then the bundled font's.
set(SF_COPYRIGHT ${PROJECT_BINARY_DIR}/copyright)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE sf_licence)
set(sf_copyright "springfling\n\nThe game:\n\n${sf_licence}")
if(EXISTS /usr/share/doc/fonts-wqy-microhei/copyright AND SF_FONT_FILE)
  file(READ /usr/share/doc/fonts-wqy-microhei/copyright sf_font_licence)
  string(APPEND sf_copyright "\nThe bundled font share/springfling/fonts/wqy-microhei.ttc "
         "(WenQuanYi Micro Hei, from Debian's fonts-wqy-microhei):\n\n${sf_font_licence}")
endif()
file(WRITE ${SF_COPYRIGHT} "${sf_copyright}")

install(TARGETS springfling RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/springfling/assets COMPONENT data)
if(SF_FONT_FILE)
  install(FILES ${SF_FONT_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/springfling/fonts COMPONENT data)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/packaging/springfling.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT game)
install(FILES ${SF_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${SF_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
install(FILES ${SF_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${SF_COPYRIGHT} ${SF_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

# The Debian packages: `cpack -G DEB` in a release build makes two, as Debian
# splits a game: springfling (the program, its desktop and AppStream entries,
# icons and manual page; built for this CPU) and springfling-data (the scenes,
# pictures and the font under share/springfling, the same on every CPU), which
# the first depends on at its own version. Debian keeps games in /usr/games:
# cmake/packaging/deb_layout.cmake moves the program there in the package's
# tree, strips the compiler's notes off it as Debian's own packages are
# stripped, and gives springfling-data its copyright and changelog.
set(CPACK_PACKAGE_NAME springfling)
set(CPACK_PACKAGE_VENDOR "${SF_DEVELOPER_NAME}")
set(CPACK_PACKAGE_CONTACT "${SF_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME springfling)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME springfling-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
# Each package's description, its first line the synopsis (so no
# CPACK_PACKAGE_DESCRIPTION_SUMMARY, which CPack would put before both).
set(CPACK_DEBIAN_GAME_DESCRIPTION "one-finger 3D fling game
A giant with a spring-loaded pen flings a rag-doll pair along the road; every
metre they fly pays coins, and coins buy a higher launch, a longer launch and
better earnings while you are away.")
set(CPACK_DEBIAN_DATA_DESCRIPTION "data of the one-finger 3D fling game springfling
The scenes, models, pictures and the bundled CJK font (WenQuanYi Micro Hei)
of springfling, which the game's package depends on.")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/packaging/deb_layout.cmake)
set(CPACK_SF_STRIP ${CMAKE_STRIP})
set(CPACK_SF_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# SDL opens OpenGL (and, for --headless --render, EGL) at run time, so
# dpkg-shlibdeps cannot see them: the window needs libGL with a driver
# (libgl1 brings Mesa's), offscreen drawing EGL.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "springfling-data (= ${PROJECT_VERSION}), libgl1")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libegl1")
include(CPack)
