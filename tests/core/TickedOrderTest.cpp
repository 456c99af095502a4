/*
 * Checks how a held order of keys is merged with a list's ticks: held keys that are still ticked
 * come first in their held order, then the other ticked keys in the list's order.
 */
#include "core/TickedOrder.h"

#include <gtest/gtest.h>

using kelmo::heldThenNewlyTicked;

TEST(TickedOrderTest, WhatIsHeldAndStillTickedKeepsItsPlaceAndTheNewlyTickedFollow)
{
    const struct {
        const char *name;
        QList<qint64> held;
        QList<qint64> ticked; // in the list's order
        QList<qint64> order;
    } kCases[] = {
        {"a list only looked at leaves the order as it was", {30, 10, 20}, {10, 20, 30}, {30, 10, 20}},
        {"a new tick follows what was held", {30, 10}, {10, 20, 30}, {30, 10, 20}},
        {"newly ticked rows follow in the list's order", {}, {5, 1, 9}, {5, 1, 9}},
        {"an untick drops the held key alone", {30, 10, 20}, {20, 30}, {30, 20}},
        {"nothing ticked holds nothing", {30, 10}, {}, {}},
        {"a key held twice is kept once", {10, 10, 20}, {10, 20}, {10, 20}},
        {"negative keys are keys like any other", {-2, 4, -1}, {4, -1, -2, 7}, {-2, 4, -1, 7}},
    };
    // With {30, 10} held and {10, 20, 30} ticked, 30 and 10 stay in front and 20 is appended.
    for (const auto &c : kCases)
        EXPECT_EQ(heldThenNewlyTicked(c.held, c.ticked), c.order) << c.name;
}
