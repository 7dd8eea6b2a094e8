# plavun_module(<target> <module> PUBLIC_HEADERS <header>...)
# Gives a library's users its public headers, by module path ("<module>/<header>"), and
# nothing else: its other headers stay private to it. The public ones are linked into
# <build>/include/<module>/ (several libraries of one folder may each add theirs). The
# library itself reaches all of its headers by module path;
# a test that needs an internal one links <target>_internal_headers.
function(plavun_module target module)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC_HEADERS")
    set(root ${PROJECT_BINARY_DIR}/include)
    # Links left from an earlier configure go; a second library of the same folder adds
    # its own beside the first's. Only the links: a header the folder writes itself
    # (configure_file) keeps its time stamp while its text stays the same, so that a
    # configure does not make everything that includes it build again.
    get_property(linked GLOBAL PROPERTY plavun_module_${module})
    if(NOT linked)
        file(GLOB entries LIST_DIRECTORIES true ${root}/${module}/*)
        foreach(entry IN LISTS entries)
            if(IS_SYMLINK ${entry})
                file(REMOVE ${entry})
            endif()
        endforeach()
        set_property(GLOBAL PROPERTY plavun_module_${module} TRUE)
    endif()
    file(MAKE_DIRECTORY ${root}/${module})
    foreach(header IN LISTS arg_PUBLIC_HEADERS)
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${module}/${header}
             SYMBOLIC)
    endforeach()
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR PARENT_PATH parent)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root} PRIVATE ${parent})
    endif()
    add_library(${target}_internal_headers INTERFACE)
    target_include_directories(${target}_internal_headers INTERFACE ${parent})
endfunction()
