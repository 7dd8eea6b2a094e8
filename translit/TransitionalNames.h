#pragma once
// Transitional: removed once cli/ and rename/ use the new names.
// The host-name layer moved from plavun:: to plavun::translit::; these keep the code that
// still calls it unqualified from inside plavun:: compiling.

namespace plavun {
using translit::DisplayUtf8;
using translit::ForEachPathName;
using translit::HostRemoveDiacritics;
using translit::HostRemoveDiacriticsComponent;
using translit::IsValidUtf8;
} // namespace plavun
