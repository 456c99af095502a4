#pragma once

#include <span>

namespace kelmo::map {

// One entry of a list of the conversion panel: the PROJ identifier and the text shown for it.
struct ListEntry {
    const char *key;
    const char *text;
};

// The projections, datums and ellipsoids the conversion panel offers, in the order it lists them.
std::span<const ListEntry> projections();
std::span<const ListEntry> datums();
std::span<const ListEntry> ellipsoids();

} // namespace kelmo::map
