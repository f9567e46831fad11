# The interface's icons are drawn as SVG in assets/ui/ and rendered to PNG by
# rsvg-convert (Debian's librsvg2-bin) at build time, into the content folder
# beside assets/: share/springfling/content/ui/NAME.png in the build tree and
# under the install prefix (cmake/Install.cmake lays out share/springfling).
# The game's pictures name them as "ui/NAME.png" (src/game/*/pictures.cpp);
# the executable looks for content files in assets/, then in content/.

include(GNUInstallDirs)
set(SF_BUILT_CONTENT_DIR ${PROJECT_BINARY_DIR}/share/springfling/content)
set(SF_UI_ICON_PX 128 CACHE STRING "Width and height in pixels of the icons rendered from assets/ui/*.svg")

find_program(SF_RSVG_CONVERT rsvg-convert)
if(NOT SF_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: the interface's icons are rendered from assets/ui/*.svg "
                      "by it (Debian's librsvg2-bin; scripts/install-deps.sh installs it)")
endif()

file(GLOB sf_ui_svgs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/ui/*.svg)
set(sf_ui_pngs)
foreach(svg IN LISTS sf_ui_svgs)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${SF_BUILT_CONTENT_DIR}/ui/${name}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SF_BUILT_CONTENT_DIR}/ui
    COMMAND ${SF_RSVG_CONVERT} -w ${SF_UI_ICON_PX} -h ${SF_UI_ICON_PX} -o ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering the icon ui/${name}.png"
    VERBATIM)
  list(APPEND sf_ui_pngs ${png})
endforeach()
add_custom_target(sf_ui_pictures ALL DEPENDS ${sf_ui_pngs})
install(DIRECTORY ${SF_BUILT_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/springfling/content COMPONENT data)
