# What `cmake --install` adds besides the programs and the data folder: the desktop's files,
# the man page, a list of everything installed (read by the uninstall command) and the
# Debian package made by CPack.
set(TW_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/desktop)
install(FILES ${TW_DESKTOP_DIR}/twinsift-pro.desktop ${TW_DESKTOP_DIR}/twinsift-pro-catalog.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TW_DESKTOP_DIR}/twinsift-pro.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${TW_DESKTOP_DIR}/twinsift-pro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TW_DESKTOP_DIR}/application-x-twinsift-catalog.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES ${TW_DESKTOP_DIR}/twinsift.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(CODE "file(CREATE_LINK twinsift.1 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/twinsift-pro.1\" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/twinsift-pro.1\")")

# The bitmap sizes desktops ask for, drawn from the SVGs when librsvg's tool is at hand.
find_program(TW_RSVG_CONVERT rsvg-convert)
if(TW_RSVG_CONVERT)
  set(TW_ICON_PNGS)
  foreach(size 16 24 32 48 64 128 256)
    foreach(icon twinsift-pro:apps application-x-twinsift-catalog:mimetypes)
      string(REPLACE ":" ";" parts ${icon})
      list(GET parts 0 name)
      list(GET parts 1 context)
      set(png ${CMAKE_BINARY_DIR}/icons/${size}/${name}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
        COMMAND ${TW_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TW_DESKTOP_DIR}/${name}.svg
        DEPENDS ${TW_DESKTOP_DIR}/${name}.svg VERBATIM)
      list(APPEND TW_ICON_PNGS ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/${context})
    endforeach()
  endforeach()
  add_custom_target(tw_icons ALL DEPENDS ${TW_ICON_PNGS})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME twinsift-pro)
set(CPACK_PACKAGE_VERSION 2.1.0.104)
set(CPACK_PACKAGE_VENDOR Quillmoor)
set(CPACK_PACKAGE_CONTACT bugs@quillmoor.example)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "duplicate file finder with a desktop window and a console program")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The debug information of a RelWithDebInfo build stays in the build tree.
set(CPACK_STRIP_FILES ON)
# The desktop's databases are refreshed by the triggers of shared-mime-info and
# desktop-file-utils; the package needs no scripts of its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
include(CPack)
