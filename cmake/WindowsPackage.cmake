# What a Windows user downloads, built with the rest (`cmake --build`), in the build
# folder:
#   plavun-<version>-windows.zip   Plavun.exe, plavun-cli.exe, the help book, the readme
#                                  CITAJMA.txt, the licence LICENCIA.txt and, in LICENCIE/,
#                                  the licences of what is linked in statically (ICU, the
#                                  mingw-w64 runtime, GCC's runtime), as Debian's copyright
#                                  files give them
#   plavun-<version>-setup.exe     the same files with an installer (packaging/windows/
#                                  plavun.nsi, Debian's NSIS), when makensis is there
# Both programs carry a version resource and the program's icon. The texts are UTF-16
# with a byte order mark and CR LF line ends, which cmd's `type`, PowerShell and every
# Notepad show right. Both packages are the same, byte for byte, when built again from
# the same commit: the programs carry no link time, every file is dated
# SOURCE_DATE_EPOCH (the commit's time unless given), and the zip is packed in a fixed
# order without the machine's owners or permissions.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(plavun_windows ${PROJECT_SOURCE_DIR}/packaging/windows)

# The time every packaged file carries.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(plavun_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE plavun_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE plavun_git ERROR_QUIET)
    if(NOT plavun_git EQUAL 0 OR plavun_epoch STREQUAL "")
        set(plavun_epoch 315532800) # 1980-01-01, the earliest a zip can date a file
    endif()
endif()

# The copyright line of the project's own licence.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/copyright plavun_copyright_line
     REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: " "" plavun_rc_copyright "${plavun_copyright_line}")
set(plavun_rc_company "Plavun developers")

# The icon, from the pictures of app/icons (made again when they change).
set(plavun_icon ${PROJECT_BINARY_DIR}/plavun.ico)
set(plavun_icon_pictures)
foreach(size 16 32 48 256)
    list(APPEND plavun_icon_pictures ${PROJECT_SOURCE_DIR}/app/icons/plavun${size}.png)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${plavun_icon_pictures}
             ${plavun_windows}/make-icon.py)
execute_process(COMMAND ${Python3_EXECUTABLE} ${plavun_windows}/make-icon.py ${plavun_icon}
                        ${plavun_icon_pictures}
                COMMAND_ERROR_IS_FATAL ANY)

# plavun_windows_program(<target> <file> <description>): the version resource and the
# icon of a program, and a link without a time stamp.
function(plavun_windows_program target file description)
    set(plavun_rc_file ${file})
    set(plavun_rc_name ${target})
    set(plavun_rc_description ${description})
    set(plavun_rc_icon ${plavun_icon})
    set(rc ${PROJECT_BINARY_DIR}/resources/${target}.rc)
    configure_file(${plavun_windows}/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # The texts are UTF-8.
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
                                COMPILE_OPTIONS "--codepage=65001"
                                OBJECT_DEPENDS ${plavun_icon})
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
endfunction()

plavun_windows_program(plavun-cli plavun-cli.exe "Plavun pre príkazový riadok")
set(plavun_programs plavun-cli)
if(TARGET Plavun)
    plavun_windows_program(Plavun Plavun.exe "Plavun")
    list(PREPEND plavun_programs Plavun)
endif()

# The staged files, stripped of the runtimes' debugging sections, converted and dated.
# The zip holds one folder, plavun-<version>, with everything in it.
set(plavun_top plavun-${PROJECT_VERSION})
set(plavun_stage ${PROJECT_BINARY_DIR}/package/${plavun_top})
set(plavun_zip ${PROJECT_BINARY_DIR}/plavun-${PROJECT_VERSION}-windows.zip)
set(plavun_setup ${PROJECT_BINARY_DIR}/plavun-${PROJECT_VERSION}-setup.exe)
configure_file(${plavun_windows}/CITAJMA.txt.in ${PROJECT_BINARY_DIR}/package/CITAJMA.utf8.txt
               @ONLY)
# Each text: its source, and its name in the package.
set(plavun_texts
    "${PROJECT_BINARY_DIR}/package/CITAJMA.utf8.txt=CITAJMA.txt"
    "${PROJECT_SOURCE_DIR}/debian/copyright=LICENCIA.txt"
    "/usr/share/doc/libicu-dev/copyright=LICENCIE/ICU.txt"
    "/usr/share/doc/mingw-w64-x86-64-dev/copyright=LICENCIE/mingw-w64.txt"
    "/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright=LICENCIE/GCC.txt"
    "/usr/share/common-licenses/GPL-3=LICENCIE/GPL-3.txt")
set(plavun_stage_commands)
set(plavun_stage_depends)
set(plavun_zip_entries)
foreach(program IN LISTS plavun_programs)
    list(APPEND plavun_stage_commands
         COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${plavun_stage}/
         # strip dates the program it writes SOURCE_DATE_EPOCH (else it would be now).
         COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${plavun_epoch}
                 ${CMAKE_STRIP} --strip-all ${plavun_stage}/$<TARGET_FILE_NAME:${program}>)
    list(APPEND plavun_stage_depends ${program})
    list(APPEND plavun_zip_entries
         "${plavun_top}/$<TARGET_FILE_NAME:${program}>=${plavun_stage}/$<TARGET_FILE_NAME:${program}>")
endforeach()
list(APPEND plavun_stage_commands
     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/app/help/plavun.html ${plavun_stage}/
     COMMAND ${CMAKE_COMMAND} -E copy ${plavun_icon} ${plavun_stage}/)
list(APPEND plavun_zip_entries "${plavun_top}/plavun.html=${plavun_stage}/plavun.html")
foreach(text IN LISTS plavun_texts)
    string(REPLACE "=" ";" parts "${text}")
    list(GET parts 0 source)
    list(GET parts 1 name)
    list(APPEND plavun_stage_commands
         COMMAND ${Python3_EXECUTABLE} ${plavun_windows}/text-file.py ${source} ${plavun_stage}/${name})
    list(APPEND plavun_stage_depends ${source})
    list(APPEND plavun_zip_entries "${plavun_top}/${name}=${plavun_stage}/${name}")
endforeach()

add_custom_command(
    OUTPUT ${plavun_stage}/.staged
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${plavun_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${plavun_stage}/LICENCIE
    ${plavun_stage_commands}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${plavun_epoch}
            ${Python3_EXECUTABLE} ${plavun_windows}/date-files.py ${plavun_stage}
    COMMAND ${CMAKE_COMMAND} -E touch ${plavun_stage}/.staged
    DEPENDS ${plavun_stage_depends} ${PROJECT_SOURCE_DIR}/app/help/plavun.html ${plavun_icon}
            ${plavun_windows}/text-file.py ${plavun_windows}/date-files.py
    COMMENT "Staging the Windows package")

add_custom_command(
    OUTPUT ${plavun_zip}
    COMMAND ${Python3_EXECUTABLE} ${plavun_windows}/make-zip.py ${plavun_zip} ${plavun_epoch}
            ${plavun_zip_entries}
    DEPENDS ${plavun_stage}/.staged ${plavun_windows}/make-zip.py
    COMMENT "Packing plavun-${PROJECT_VERSION}-windows.zip")
set(plavun_packages ${plavun_zip})

find_program(PLAVUN_MAKENSIS makensis)
if(PLAVUN_MAKENSIS AND TARGET Plavun)
    add_custom_command(
        OUTPUT ${plavun_setup}
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${plavun_epoch}
                ${PLAVUN_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
                "-DCOPYRIGHT=${plavun_rc_copyright}" -DSTAGE=${plavun_stage}
                -DOUTFILE=${plavun_setup} ${plavun_windows}/plavun.nsi
        DEPENDS ${plavun_stage}/.staged ${plavun_windows}/plavun.nsi
        COMMENT "Making plavun-${PROJECT_VERSION}-setup.exe")
    list(APPEND plavun_packages ${plavun_setup})
elseif(TARGET Plavun)
    message(STATUS "makensis not found: no installer (Debian's package nsis has it)")
endif()
add_custom_target(plavun_windows_packages ALL DEPENDS ${plavun_packages})

# The packages checked as a user meets them: the zip's contents and texts, and the
# installer under Wine (installed silently, both programs run from there, uninstalled,
# nothing left). The installer's check shares the Wine desktop of Plavun.exe with the
# window's end-to-end test, so the two never run at once.
if(PLAVUN_BUILD_TESTS)
    add_test(NAME windows.Package.Zip
             COMMAND ${Python3_EXECUTABLE} ${plavun_windows}/check-zip.py ${plavun_zip}
                     ${PROJECT_VERSION})
    set_tests_properties(windows.Package.Zip PROPERTIES LABELS windows)
    if(PLAVUN_MAKENSIS AND TARGET test_winwindow_driver)
        add_test(NAME windows.Package.Installer
                 COMMAND bash ${plavun_windows}/check-installer.sh ${plavun_setup}
                         $<TARGET_FILE:test_winwindow_driver> ${PLAVUN_WINE64} ${PROJECT_VERSION})
        set_tests_properties(windows.Package.Installer PROPERTIES LABELS windows TIMEOUT 300
                             RESOURCE_LOCK plavun_desktop)
    endif()
endif()
