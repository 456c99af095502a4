#pragma once

namespace kelmo::app {

// Window designs are measured in twips: 15 twips are one logical pixel.
constexpr int px(int twips)
{
    return twips / 15;
}

} // namespace kelmo::app
