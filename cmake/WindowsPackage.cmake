# The Windows build's deliverable: plavun-cli-windows.zip in the build folder, with
# plavun-cli.exe (stripped: the static C and C++ runtimes bring debugging sections), the
# help book and a short Slovak readme (CRLF line ends, as Notepad and the console's
# `type` expect). Built with the rest (`cmake --build`).
set(plavun_zip_stage ${PROJECT_BINARY_DIR}/plavun-cli-windows)
set(plavun_zip ${PROJECT_BINARY_DIR}/plavun-cli-windows.zip)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/CITAJMA.txt.in
               ${plavun_zip_stage}/CITAJMA.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(
    OUTPUT ${plavun_zip}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:plavun-cli> ${plavun_zip_stage}/
    COMMAND ${CMAKE_STRIP} --strip-all ${plavun_zip_stage}/plavun-cli.exe
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/app/help/plavun.html
            ${plavun_zip_stage}/
    COMMAND ${CMAKE_COMMAND} -E rm -f ${plavun_zip}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${plavun_zip} --format=zip plavun-cli.exe plavun.html
            CITAJMA.txt
    WORKING_DIRECTORY ${plavun_zip_stage}
    DEPENDS plavun-cli ${PROJECT_SOURCE_DIR}/app/help/plavun.html ${plavun_zip_stage}/CITAJMA.txt
    COMMENT "Packing plavun-cli-windows.zip")
add_custom_target(plavun_windows_zip ALL DEPENDS ${plavun_zip})
