/*
 * Takes one SlotMap through adds, removals and re-adds, where a handle's index picks the slot and
 * its generation tells successive occupants apart.
 */
#include <gtest/gtest.h>

#include "engine/core/SlotMap.h"

using engine::Handle;
using engine::SlotMap;

namespace {

TEST(SlotMap, FreedSlotsAreReusedLastFirstAndTheirOldHandlesGoStale) {
  SlotMap<int> map;
  const Handle a = map.Add(), b = map.Add(), c = map.Add();
  map[a.index] = 10;
  map[b.index] = 20;
  EXPECT_EQ(map.LiveCount(), 3u);
  EXPECT_TRUE(map.Remove(a));
  EXPECT_TRUE(map.Remove(c));
  // Were this to free the slot twice, two later adds could share it.
  EXPECT_FALSE(map.Remove(a));  // stale
  EXPECT_FALSE(map.Remove(Handle{}));
  EXPECT_FALSE(map.IsLive(a));
  EXPECT_TRUE(map.IsLive(b));
  EXPECT_EQ(map.LiveCount(), 1u);
  // a was freed before c, so c's slot comes back first.
  const Handle c2 = map.Add(), a2 = map.Add();
  EXPECT_EQ(c2.index, c.index);
  EXPECT_EQ(a2.index, a.index);
  EXPECT_NE(a2.generation, a.generation);
  EXPECT_FALSE(map.IsLive(a));
  EXPECT_TRUE(map.IsLive(a2));
  EXPECT_EQ(map[a2.index], 10);  // the value is as its last occupant left it
  EXPECT_EQ(map.Generation(a.index), a2.generation);
  // Five adds fit in three slots, as both freed ones were taken again.
  EXPECT_EQ(map.size(), 3u);
}

}  // namespace
