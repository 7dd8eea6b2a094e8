#pragma once
// The message catalogues the build compiled into a Windows program (the .mo files of
// po/, written as bytes by cmake/EmbedCatalogues.cmake). Private to the process layer.

#include <span>
#include <string_view>

namespace plavun::process {

struct EmbeddedCatalogue {
    std::string_view Language; // "sk"
    std::string_view Bytes;    // the .mo file
};

std::span<const EmbeddedCatalogue> EmbeddedCatalogues();

} // namespace plavun::process
