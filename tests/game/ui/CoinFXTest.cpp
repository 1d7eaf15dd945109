/*
 * Plays a coin flight from a bare window in a small test scene, and checks how many coins appear,
 * where they scatter, when they leave and when the callback runs. CoinRig spawns a canvas with one
 * childless window, starts a flight on it and reads the coins back as that window's children. The
 * tests advance time with the rig's Run, so a test starts a flight, steps past a chosen moment and
 * looks. The moments tested fit a wait of about 0.5 s after the scatter and a flight of about 1 s.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/core/Transform.h"
#include "game/ui/WindowBase.h"
#include "game/ui/OverlayRig.h"

namespace {

using overlaytest::OverlayRig;

// Opens CoinFX to the test on a plain window.
class Shower : public game::WindowBase {};

constexpr const char* kCoinTemplate = "ResTemplates/ui/Coin";

struct CoinRig : OverlayRig {
  game::WindowBase* wind = nullptr;
  CoinRig() {
    // Registered before the spawn, because the JSON names this component by the same string.
    registry.Register<Shower>("Shower");
    engine::SceneObject* root = Spawn(R"({"name":"UIRoot","components":[{"type":"Canvas"}],"children":[
      {"name":"Shower","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Shower"}]}]})");
    wind = root->GetTransform().Find("Shower")->GetSceneObject().GetComponent<Shower>();
  }
  // The window is spawned without children, so whatever hangs under it is a coin. The pointers end
  // with their coins; take a fresh list after running.
  std::vector<engine::Transform*> Coins() const { return wind->GetTransform().Children(); }
  void Fly(const engine::Vec3& from, const engine::Vec3& to, int num, float radius, engine::Action cb) {
    wind->CoinFX(kCoinTemplate, "CoinFly", from, to, num, radius, std::move(cb));
  }
};

const engine::Vec3 kFrom{300, 500, 0};
const engine::Vec3 kTo{900, 1700, 0};

TEST(CoinFX, NoCoinsMeansNoCallback) {
  for (int num : {0, -3}) {
    CoinRig rig;
    int calls = 0;
    rig.Fly(kFrom, kTo, num, 50, [&] { ++calls; });
    EXPECT_TRUE(rig.Coins().empty());
    rig.Run(2);
    EXPECT_EQ(calls, 0);
  }
}

TEST(CoinFX, FiveCoinsScatterInTheSquareFlyTogetherAndCallBackOnceAtOneAndAHalfSeconds) {
  CoinRig rig;
  std::vector<float> calls;
  const float radius = 80;
  rig.Fly(kFrom, kTo, 5, radius, [&] { calls.push_back(rig.Now()); });
  ASSERT_EQ(rig.Coins().size(), 5u);
  // References rather than raw pointers, so that they can still be asked once the coins are
  // destroyed.
  std::vector<engine::Ref<engine::SceneObject>> coins;
  bool anyOffset = false;
  for (engine::Transform* c : rig.Coins()) {
    coins.emplace_back(&c->GetSceneObject());
    const engine::Vec3 p = c->Position();
    EXPECT_LE(std::abs(p.x - kFrom.x), radius);
    EXPECT_LE(std::abs(p.y - kFrom.y), radius);
    EXPECT_FLOAT_EQ(p.z, kFrom.z);
    anyOffset = anyOffset || p.x != kFrom.x || p.y != kFrom.y;
  }
  EXPECT_TRUE(anyOffset);
  const float start = rig.Now();
  rig.Run(0.45f);
  for (auto& c : coins) EXPECT_LE(std::abs(c->GetTransform().Position().x - kFrom.x), radius) << "still waiting";
  rig.Run(0.55f);  // half-way through the flight
  for (auto& c : coins) {
    const engine::Vec3 p = c->GetTransform().Position();
    // Starts lie at most at y 500 + 80 = 580, so a y above that proves the coin has left the
    // square.
    EXPECT_GT(p.y, kFrom.y + radius);
    EXPECT_LT(p.y, kTo.y);
  }
  EXPECT_TRUE(calls.empty());
  rig.Run(0.6f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0] - start, 1.5f, 2.0f / 60.0f);
  for (auto& c : coins) EXPECT_FALSE(c) << "every coin is gone on arrival";
  rig.Run(1);
  EXPECT_EQ(calls.size(), 1u);
}

TEST(CoinFX, OneCoinCallsBackOnArrivalAtTheEndPoint) {
  CoinRig rig;
  // Zero is far from kTo, so the checks below fail if the callback never runs.
  engine::Vec3 seen{0};
  int calls = 0;
  rig.Fly(kFrom, kTo, 1, 40, [&] {
    ++calls;
    // cb runs before the last coin is destroyed, with the coin at the end point.
    ASSERT_EQ(rig.Coins().size(), 1u);
    seen = rig.Coins()[0]->Position();
  });
  rig.Run(1.6f);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(seen.x, kTo.x, 1e-3f);
  EXPECT_NEAR(seen.y, kTo.y, 1e-3f);
  EXPECT_TRUE(rig.Coins().empty());
}

TEST(CoinFX, RadiusZeroPutsEveryCoinAtTheStart) {
  CoinRig rig;
  rig.Fly(kFrom, kTo, 4, 0, nullptr);
  ASSERT_EQ(rig.Coins().size(), 4u);
  for (engine::Transform* c : rig.Coins()) {
    EXPECT_FLOAT_EQ(c->Position().x, kFrom.x);
    EXPECT_FLOAT_EQ(c->Position().y, kFrom.y);
  }
}

TEST(CoinFX, WithoutCallbackCoinsStillFlyAndVanish) {
  CoinRig rig;
  rig.Fly(kFrom, kTo, 3, 30, nullptr);
  rig.Run(1.0f);
  ASSERT_EQ(rig.Coins().size(), 3u);
  EXPECT_GT(rig.Coins()[0]->Position().y, kFrom.y + 30);
  rig.Run(0.6f);
  EXPECT_TRUE(rig.Coins().empty());
}

TEST(CoinFX, ClosingTheWindowBeforeTheFlightCancelsIt) {
  CoinRig rig;
  int calls = 0;
  rig.Fly(kFrom, kTo, 3, 30, [&] { ++calls; });
  // 0.2 s falls within the wait, and the 0.5 s spent closed carries the clock past the departure
  // at 0.5 s.
  rig.Run(0.2f);
  rig.wind->CloseWind(false);
  rig.Run(0.5f);
  rig.wind->OpenWind(false);
  rig.Run(2);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(rig.Coins().size(), 3u) << "the coins stay scattered";
  EXPECT_LE(std::abs(rig.Coins()[0]->Position().x - kFrom.x), 30);
}

TEST(CoinFX, TableEntriesAreEmptySoTheGivenFormShowsNothing) {
  CoinRig rig;
  int calls = 0;
  rig.wind->CoinFX(kFrom, kTo, 3, 30, [&] { ++calls; });
  rig.Run(2);
  EXPECT_TRUE(rig.Coins().empty());
  EXPECT_EQ(calls, 0);
}

}  // namespace
