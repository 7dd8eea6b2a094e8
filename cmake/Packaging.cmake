# Installing Plavun (cmake --install) and packaging it as a Debian package (cpack -G DEB):
# the window program, plavun-cli, the help book, the desktop entry with the icons, and
# the manual page of plavun-cli.

install(TARGETS plavun plavun-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The help book, where the window's help engine looks after the program's own folder.
install(FILES ${PROJECT_SOURCE_DIR}/app/help/plavun.html DESTINATION ${CMAKE_INSTALL_DATADIR}/plavun)

# The desktop entry and the icon it names, so that the program shows in the menus.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/plavun.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32)
    install(FILES ${PROJECT_SOURCE_DIR}/app/icons/plavun${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME plavun.png)
endforeach()

# The manual page, with the version and the help book's folder filled in, compressed
# as Debian keeps manual pages.
set(plavun_man ${PROJECT_BINARY_DIR}/packaging/plavun-cli.1)
configure_file(${PROJECT_SOURCE_DIR}/packaging/plavun-cli.1 ${plavun_man} @ONLY)
add_custom_command(OUTPUT ${plavun_man}.gz
    COMMAND gzip -9 -n -c ${plavun_man} > ${plavun_man}.gz
    DEPENDS ${plavun_man}
    COMMENT "Compressing the manual page of plavun-cli")
add_custom_target(plavun_man_page ALL DEPENDS ${plavun_man}.gz)
install(FILES ${plavun_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. It installs under the prefix the build was configured with, so
# the folders compiled into the programs (the help book's) are where the package puts
# them: configure with -DCMAKE_INSTALL_PREFIX=/usr for a package.
set(PLAVUN_PACKAGE_MAINTAINER "Plavun developers <plavun@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME plavun)
set(CPACK_PACKAGE_VENDOR "Plavun")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "removes diacritics from file and directory names")
set(CPACK_PACKAGE_DESCRIPTION
    "Plavun finds every file and directory below a chosen folder whose name carries\n\
diacritics, lists them and renames them to plain ASCII without ever replacing an\n\
existing file. The package holds the window program (plavun, Slovak user interface)\n\
and a command-line program for scripts and machines without a display (plavun-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PLAVUN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a Qt platform plugin to show at all; its look uses the Tahoma
# font when one is installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine")
include(CPack)
