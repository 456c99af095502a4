#pragma once

#include "page/PageCost.h"
#include "support/EventLoopHold.h"

#include <chrono>
#include <utility>

namespace kelmo::test {

// A bound of the window's processor time at a time, given for a quiet core of the plain build, as
// this build pays it on this machine now: four times as much under the address sanitizer
// (asThisBuildPays), and as much more again as other programs slow the machine down now
// (slowdownNow), asked after the work it bounds, so that it stretches with that work.
inline qint64 windowBoundMs(std::chrono::milliseconds quiet)
{
    return qint64(std::chrono::duration<double, std::milli>(asThisBuildPays(quiet)).count() * slowdownNow());
}

// The longest `hold` saw the thread work at a time, and the bound for it (windowBoundMs), read in
// that order: the bound's measure of the slowdown is the thread's own work, which the hold would
// count if it were read after.
inline std::pair<qint64, qint64> heldAndBound(EventLoopHold &hold, std::chrono::milliseconds quiet)
{
    const qint64 held = hold.longest().count();
    return {held, windowBoundMs(quiet)};
}

} // namespace kelmo::test
