#pragma once

#include "page/PageCost.h"

#include <chrono>

namespace kelmo::test {

// A bound of the window's processor time at a time, given for a quiet core of the plain build, as
// this build pays it on this machine now: four times as much under the address sanitizer
// (asThisBuildPays), and as much more again as other programs slow the machine down now
// (slowdownNow), asked after the work it bounds, so that it stretches with that work.
inline qint64 windowBoundMs(std::chrono::milliseconds quiet)
{
    return qint64(std::chrono::duration<double, std::milli>(asThisBuildPays(quiet)).count() * slowdownNow());
}

} // namespace kelmo::test
