# Installing Plavun (cmake --install, which the Debian package's build in debian/ runs):
# plavun-cli and its manual pages (English and Slovak); with the window, the window
# program, its help book, the desktop entry with the icons, the AppStream metainfo and
# its manual pages. The Debian package splits these into plavun-cli and plavun
# (debian/*.install); the package's copyright file and changelog are debian/'s own.

install(TARGETS plavun-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(plavun_man_pages plavun-cli.1)

if(PLAVUN_BUILD_GUI)
    install(TARGETS plavun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND plavun_man_pages plavun.1)

    # The help book, where the window's help engine looks after the program's own folder.
    install(FILES ${PROJECT_SOURCE_DIR}/app/help/plavun.html
            DESTINATION ${CMAKE_INSTALL_DATADIR}/plavun)

    # The desktop entry, the icon it names in every size the hicolor theme lists, and
    # the AppStream metainfo that software centres show.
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
endif()

# The manual pages read as they are in the source tree: English in packaging/, which
# man shows, each translation in packaging/<language>/, which man -L <language> shows
# (installed in man/<language>/man1). The build writes in the version and the help
# book's folder of this installation. They are installed uncompressed: the Debian
# package's build compresses them (dh_compress, without a name or a time in the
# header).
set(plavun_man_languages sk)
foreach(language IN ITEMS "" ${plavun_man_languages})
    foreach(page IN LISTS plavun_man_pages)
        if(language STREQUAL "")
            set(from ${page})
            set(folder ${CMAKE_INSTALL_MANDIR}/man1)
        else()
            set(from ${language}/${page})
            set(folder ${CMAKE_INSTALL_MANDIR}/${language}/man1)
        endif()
        set(source ${PROJECT_SOURCE_DIR}/packaging/${from})
        set(made ${PROJECT_BINARY_DIR}/packaging/${from})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        file(READ ${source} text)
        string(REGEX REPLACE "\"Plavun [^\"]*\"" "\"Plavun ${PROJECT_VERSION}\"" text "${text}")
        string(REPLACE "/usr/share/plavun/" "${CMAKE_INSTALL_FULL_DATADIR}/plavun/" text "${text}")
        file(WRITE ${made}.new "${text}")
        configure_file(${made}.new ${made} COPYONLY)
        install(FILES ${made} DESTINATION ${folder})
    endforeach()
endforeach()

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
