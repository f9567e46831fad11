# What `cmake --install` and `cpack -G DEB` put under the prefix:
#   bin/springfling
#   share/springfling/assets/...             the scenes and pictures
#   share/springfling/content/ui/*.png       the interface's icons, made by the build (cmake/UiPictures.cmake)
#   share/springfling/fonts/wqy-microhei.ttc the CJK font, bundled
#   share/applications/springfling.desktop
#   share/icons/hicolor/scalable/apps/springfling.svg, .../256x256/apps/springfling.png
#   share/doc/springfling/LICENSE, copyright (the game's and the font's licences)
# The executable finds share/springfling from its own place (src/app/resources.h).
# The build tree gets the same share/ folder at its top, with links to the
# source's assets and the font, so that the built game and the tests run
# from the build tree as the installed game runs from the prefix.

include(GNUInstallDirs)

set(SF_SHARE_BUILD ${PROJECT_BINARY_DIR}/share)
set(SF_DATA_BUILD ${SF_SHARE_BUILD}/springfling)
file(MAKE_DIRECTORY ${SF_DATA_BUILD}/fonts ${SF_SHARE_BUILD}/icons/hicolor/256x256/apps)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${SF_DATA_BUILD}/assets SYMBOLIC)

# The font: Debian's fonts-wqy-microhei file, bundled (the phone has no
# system font to find either, and the pictures stay the same on every machine).
find_file(SF_FONT_FILE wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH)
if(SF_FONT_FILE)
  file(CREATE_LINK ${SF_FONT_FILE} ${SF_DATA_BUILD}/fonts/wqy-microhei.ttc SYMBOLIC)
else()
  message(WARNING "wqy-microhei.ttc not found (fonts-wqy-microhei): the game draws no text")
endif()

# The icon: drawn as SVG, rendered to PNG at build time.
set(SF_ICON_SVG ${PROJECT_SOURCE_DIR}/assets/icons/springfling.svg)
set(SF_ICON_PNG ${SF_SHARE_BUILD}/icons/hicolor/256x256/apps/springfling.png)
find_program(SF_RSVG_CONVERT rsvg-convert)
if(SF_RSVG_CONVERT)
  add_custom_command(OUTPUT ${SF_ICON_PNG}
    COMMAND ${SF_RSVG_CONVERT} -w 256 -h 256 -o ${SF_ICON_PNG} ${SF_ICON_SVG}
    DEPENDS ${SF_ICON_SVG}
    COMMENT "Rendering the icon")
  add_custom_target(sf_icon ALL DEPENDS ${SF_ICON_PNG})
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin): no PNG icon")
endif()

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

install(TARGETS springfling RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/springfling/assets)
if(SF_FONT_FILE)
  install(FILES ${SF_FONT_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/springfling/fonts)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/packaging/springfling.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SF_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(SF_RSVG_CONVERT)
  install(FILES ${SF_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${SF_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack -G DEB` in a release build.
set(CPACK_PACKAGE_NAME springfling)
set(CPACK_PACKAGE_VENDOR "The springfling developers")
set(CPACK_PACKAGE_CONTACT "The springfling developers <springfling@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger 3D fling game")
set(CPACK_PACKAGE_DESCRIPTION "A giant with a spring-loaded pen flings a rag-doll pair along the road; every
metre they fly pays coins, and coins buy a higher launch, a longer launch and
better earnings while you are away.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens OpenGL (and, for --headless --render, EGL) at run time, so
# dpkg-shlibdeps cannot see them: the window needs libGL with a driver
# (libgl1 brings Mesa's), offscreen drawing EGL. The font is bundled.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl1")
include(CPack)
