# plavun_warnings: the compiler warnings every target of the project builds with. Each
# library and program links it (PRIVATE), so the flags reach only Plavun's own sources.
# -Werror is an option (PLAVUN_WERROR, off by default) so that a newer compiler or
# another build type cannot break a user's or a packager's build; CI turns it on.
add_library(plavun_warnings INTERFACE)
target_compile_options(plavun_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(PLAVUN_WERROR)
    target_compile_options(plavun_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 reports -Wrestrict inside libstdc++'s own std::string concatenation
# (a known false positive of that release, fixed in GCC 13); it says nothing about our
# code, so it is not made an error there.
if(PLAVUN_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(plavun_warnings INTERFACE -Wno-error=restrict)
endif()
