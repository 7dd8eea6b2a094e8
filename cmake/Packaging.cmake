# Installing Plavun (cmake --install) and packaging it as a Debian package (cpack -G DEB):
# the window program, plavun-cli, the help book, the desktop entry with the icons, the
# AppStream metainfo, the manual pages of both programs, and the package's copyright
# file and changelog.

install(TARGETS plavun plavun-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped installation (cmake --install --strip, and the package) also drops the
# sections that only say which compiler built the programs, as Debian's dh_strip does.
if(CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(program plavun plavun-cli)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                        --remove-section=.note
                                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                                COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endif()

# The help book, where the window's help engine looks after the program's own folder.
install(FILES ${PROJECT_SOURCE_DIR}/app/help/plavun.html DESTINATION ${CMAKE_INSTALL_DATADIR}/plavun)

# The desktop entry, the icon it names in every size the hicolor theme lists, and the
# AppStream metainfo that software centres show.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/plavun.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/app/icons/plavun${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME plavun.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/app/icons/plavun.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.plavun.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Compresses a file as Debian keeps manual pages and changelogs (no name or time stamp
# in the header, so the package is reproducible) and installs it in the folder given.
function(plavun_install_gzipped file destination)
    get_filename_component(name ${file} NAME)
    set(gzipped ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${gzipped}
        COMMAND gzip -9 -n -c ${file} > ${gzipped}
        DEPENDS ${file}
        COMMENT "Compressing ${name}")
    add_custom_target(plavun_gzip_${name} ALL DEPENDS ${gzipped})
    install(FILES ${gzipped} DESTINATION ${destination})
endfunction()

# The manual pages read as they are in the source tree; the build writes in the version
# and the help book's folder of this installation.
foreach(page plavun.1 plavun-cli.1)
    set(source ${PROJECT_SOURCE_DIR}/packaging/${page})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX REPLACE "\"Plavun [^\"]*\"" "\"Plavun ${PROJECT_VERSION}\"" text "${text}")
    string(REPLACE "/usr/share/plavun/" "${CMAKE_INSTALL_FULL_DATADIR}/plavun/" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/${page}.new "${text}")
    configure_file(${PROJECT_BINARY_DIR}/packaging/${page}.new ${PROJECT_BINARY_DIR}/packaging/${page}
                   COPYONLY)
    plavun_install_gzipped(${PROJECT_BINARY_DIR}/packaging/${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The package's machine-readable copyright file and its changelog (a native package's,
# so changelog.gz).
set(plavun_docdir ${CMAKE_INSTALL_DATADIR}/doc/plavun)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${plavun_docdir})
plavun_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${plavun_docdir})

# The Debian package. It installs under the prefix the build was configured with, so
# the folders compiled into the programs (the help book's) are where the package puts
# them: configure with -DCMAKE_INSTALL_PREFIX=/usr for a package.
# packaging/check-deb.sh builds it with Debian's hardening flags.
set(PLAVUN_PACKAGE_MAINTAINER "Plavun developers <plavun@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME plavun)
set(CPACK_PACKAGE_VENDOR "Plavun")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "removes diacritics from file and directory names")
set(CPACK_PACKAGE_DESCRIPTION
    "Plavun finds every file and directory below a chosen folder whose name\n\
carries diacritics, lists them and renames them to plain ASCII without ever\n\
replacing an existing file. The package holds the window program (plavun,\n\
Slovak user interface) and a command-line program for scripts and machines\n\
without a display (plavun-cli).")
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

if(PLAVUN_BUILD_TESTS AND PLAVUN_BUILD_GUI)
    # The scalable icon, rendered at the sizes desktops draw it, shows no seam where two
    # of its shapes meet (rsvg-convert, from librsvg2-bin; skipped without it).
    find_program(PLAVUN_RSVG_CONVERT rsvg-convert)
    find_package(Python3 COMPONENTS Interpreter)
    if(Python3_Interpreter_FOUND)
        add_test(NAME packaging.IconSeams
                 COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/app/icons/check_icon_seams.py
                         --rsvg-convert "${PLAVUN_RSVG_CONVERT}"
                         ${PROJECT_SOURCE_DIR}/app/icons/plavun.svg)
        set_tests_properties(packaging.IconSeams PROPERTIES SKIP_RETURN_CODE 77)
    endif()
endif()
