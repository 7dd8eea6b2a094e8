# cmake -DOUTPUT=file.cpp -DCATALOGUES="sk=path/sk.mo;..." -P EmbedCatalogues.cmake
# Writes the C++ source of process::EmbeddedCatalogues(): each .mo file's bytes.
set(body "")
set(entries "")
set(index 0)
foreach(pair IN LISTS CATALOGUES)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 language)
    list(GET parts 1 file)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "const unsigned char kCatalogue${index}[] = {${bytes}};\n")
    string(APPEND entries
           "    {\"${language}\", {reinterpret_cast<const char*>(kCatalogue${index}), ${size}}},\n")
    math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
    set(array "const EmbeddedCatalogue* const kCatalogues = nullptr;\n")
    set(span "return {};")
else()
    set(array "const EmbeddedCatalogue kCatalogues[] = {\n${entries}};\n")
    set(span "return kCatalogues;")
endif()
file(WRITE "${OUTPUT}.new" "// Made by cmake/EmbedCatalogues.cmake from po/: do not edit.
#include \"process/EmbeddedCatalogues.h\"

namespace plavun::process {
namespace {
${body}${array}} // namespace

std::span<const EmbeddedCatalogue> EmbeddedCatalogues() {
    ${span}
}

} // namespace plavun::process
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
