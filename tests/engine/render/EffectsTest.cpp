#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/TrailRenderer.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60;

TEST(RenderParticles, BurstLifetimeAndPlayState) {
  Scene scene;
  auto* fx = scene.CreateObject("Debris")->AddComponent<ParticleSystem>();
  fx->GetTransform().SetPosition(Vec3(1, 2, 3));
  fx->burstCount = 12;
  fx->startLifetime = 0.5f;
  fx->duration = 0.2f;
  fx->startSpeed = 4;
  fx->spreadAngle = 0;  // straight up the object's axis
  EXPECT_FALSE(fx->IsPlaying());
  fx->Play();
  EXPECT_TRUE(fx->IsPlaying());
  ASSERT_EQ(fx->Particles().size(), 12u);
  for (const auto& p : fx->Particles()) {
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    EXPECT_NEAR(p.velocity.y, 4, 1e-5f);
    EXPECT_NEAR(glm::length(p.velocity), 4, 1e-5f);
  }
  fx->Play();  // still emitting: no second burst
  EXPECT_EQ(fx->Particles().size(), 12u);

  for (int i = 0; i < 15; ++i) scene.RunFrame(kFrame);  // 0.25 s: emission over, particles alive
  EXPECT_FALSE(fx->IsEmitting());
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_EQ(fx->Particles().size(), 12u);
  EXPECT_NEAR(fx->Particles()[0].position.y, 2 + 4 * 0.25f, 1e-3f);
  EXPECT_NEAR(fx->Particles()[0].color.w, 0.5f, 0.02f);  // fading out over the lifetime

  fx->Play();  // emission ended: a new burst joins the living particles
  EXPECT_EQ(fx->Particles().size(), 24u);
  for (int i = 0; i < 31; ++i) scene.RunFrame(kFrame);  // 0.52 s later every particle has died
  EXPECT_TRUE(fx->Particles().empty());
  EXPECT_FALSE(fx->IsPlaying());
}

TEST(RenderParticles, GravityRateCapAndStop) {
  Scene scene;
  auto* fx = scene.CreateObject("Fx")->AddComponent<ParticleSystem>();
  fx->burstCount = 1;
  fx->startSpeed = 0;
  fx->gravityModifier = 2;
  fx->startLifetime = 10;
  fx->rateOverTime = 30;
  fx->duration = 1;
  fx->maxParticles = 1000;
  fx->Play();
  for (int i = 0; i < 30; ++i) fx->Simulate(0.02f);  // 0.6 s
  // Semi-implicit Euler: v = g t exactly; each particle fell.
  EXPECT_NEAR(fx->Particles()[0].velocity.y, -2 * 9.81f * 0.6f, 1e-3f);
  EXPECT_LT(fx->Particles()[0].position.y, 0);
  EXPECT_NEAR(static_cast<float>(fx->Particles().size()), 1 + 30 * 0.6f, 1.01f);
  for (int i = 0; i < 50; ++i) fx->Simulate(0.02f);  // emission stops at 1 s
  EXPECT_FALSE(fx->IsEmitting());
  EXPECT_NEAR(static_cast<float>(fx->Particles().size()), 31, 1.01f);

  fx->maxParticles = 40;
  fx->Emit(100);
  EXPECT_EQ(fx->Particles().size(), 40u);
  fx->Stop(true);
  fx->rateOverTime = 1e30f;  // absurd authored rate: capped, not overflowed
  fx->Play();
  fx->Simulate(0.02f);
  EXPECT_EQ(fx->Particles().size(), 40u);
  fx->Stop(true);
  EXPECT_TRUE(fx->Particles().empty());
  EXPECT_FALSE(fx->IsPlaying());

  // Looping systems burst again each cycle.
  fx->looping = true;
  fx->rateOverTime = 0;
  fx->burstCount = 5;
  fx->duration = 0.1f;
  fx->Play();
  for (int i = 0; i < 10; ++i) fx->Simulate(0.021f);  // two cycles completed
  EXPECT_EQ(fx->Particles().size(), 15u);
  EXPECT_TRUE(fx->IsEmitting());
}

// A template cannot ask one system for more particles than its cap, nor for a rate that would
// overflow the count: the template is refused naming the field, before anything is allocated.
TEST(RenderParticles, TemplateCountsAndRatesPastTheCapsAreRefused) {
  ComponentRegistry registry;
  RegisterRenderComponents(registry);
  ResourceStore store(std::string("/nonexistent"), registry);
  auto parse = [&](const std::string& field, const std::string& value) {
    return ParseTemplate(Json::parse(R"({"components":[{"type":"ParticleSystem",")" + field + "\":" + value + "}]}"),
                           "Fx/Burst", store);
  };
  const std::string cap = std::to_string(ParticleSystem::kMaxParticles);
  struct Case {
    const char* field;
    std::string value;
  };
  const Case refused[] = {{"burstCount", "1000000000"}, {"burstCount", "-1"}, {"maxParticles", "2147483647"},
                          {"maxParticles", std::to_string(ParticleSystem::kMaxParticles + 1)},
                          {"rateOverTime", "1e30"}, {"rateOverTime", "-5"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    LogCapture log;
    EXPECT_FALSE(parse(c.field, c.value));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(std::string("Fx/Burst: components[0].") + c.field)) << log.Lines()[0];
  }
  LogCapture log;
  for (const Case& c : {Case{"burstCount", cap}, Case{"maxParticles", cap}, Case{"rateOverTime", "120000"}}) {
    auto t = parse(c.field, c.value);
    ASSERT_TRUE(t) << c.field;
    Scene scene;
    auto* fx = t->Instantiate(scene)->GetComponent<ParticleSystem>();
    fx->maxParticles = ParticleSystem::kMaxParticles;
    fx->Play();
    fx->Simulate(kFrame);
    EXPECT_LE(fx->Particles().size(), static_cast<size_t>(ParticleSystem::kMaxParticles));
  }
  EXPECT_TRUE(log.Lines().empty());
}

// What sim validate counts for a system (one play) against what one play holds: never less, and
// without looping reached within a frame's emission (a looping one's bursts meet their end a frame
// apart or not at all).
TEST(RenderParticles, MostAliveOfOnePlayBoundsAPlay) {
  struct Case {
    const char* name;
    int burst, cap;
    float rate, duration, lifetime;
    bool looping;
    size_t most;
  };
  const Case cases[] = {
      {"a burst", 16, 1000, 0, 0.5f, 0.6f, false, 16},
      {"a burst over its cap", 50, 20, 0, 0.5f, 0.6f, false, 20},
      {"rate for longer than a lifetime", 0, 1000, 100, 3, 0.5f, false, 50},
      {"rate for less than a lifetime", 5, 1000, 100, 0.25f, 1, false, 30},
      {"looping bursts overlapping", 10, 1000, 8, 1, 1, true, 28},
      {"looping at every cap", ParticleSystem::kMaxParticles, ParticleSystem::kMaxParticles,
       ParticleSystem::kMaxRateOverTime, 1, 1, true, static_cast<size_t>(ParticleSystem::kMaxParticles)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    auto* p = scene.CreateObject("Fx")->AddComponent<ParticleSystem>();
    p->burstCount = c.burst;
    p->maxParticles = c.cap;
    p->rateOverTime = c.rate;
    p->duration = c.duration;
    p->startLifetime = c.lifetime;
    p->looping = c.looping;
    EXPECT_EQ(p->MostAliveOfOnePlay(), c.most);
    p->Play();
    size_t most = p->Particles().size();
    for (int frame = 0; frame < 300; ++frame) {
      scene.RunFrame(kFrame);
      most = std::max(most, p->Particles().size());
    }
    EXPECT_LE(most, c.most);
    if (!c.looping) {
      EXPECT_GE(most + static_cast<size_t>(c.rate * kFrame) + 1, c.most);
    }
  }
}

// Every system at its own cap (the sparks of a hostile asset tree): together they hold the scene's
// budget and no more, and emission resumes as particles die or a system goes.
TEST(RenderParticles, SystemsShareTheScenesParticleBudget) {
  Scene scene;
  const size_t systems = 2 * ParticleSystem::kMaxParticlesAlive / ParticleSystem::kMaxParticles;
  std::vector<ParticleSystem*> fx;
  for (size_t i = 0; i < systems; ++i) {
    auto* p = scene.CreateObject("Sparks")->AddComponent<ParticleSystem>();
    p->maxParticles = ParticleSystem::kMaxParticles;
    p->burstCount = ParticleSystem::kMaxParticles;
    p->rateOverTime = ParticleSystem::kMaxRateOverTime;
    p->looping = true;
    p->startLifetime = 0.5f;
    fx.push_back(p);
  }
  auto alive = [&] {
    size_t n = 0;
    for (auto* p : fx) n += p ? p->Particles().size() : 0;
    return n;
  };
  for (auto* p : fx) p->Play();
  const BudgetPool* pool = scene.FindBudget(ParticleSystem::kBudgetName);
  ASSERT_NE(pool, nullptr);
  for (int frame = 0; frame < 90; ++frame) {
    scene.RunFrame(kFrame);
    ASSERT_LE(alive(), ParticleSystem::kMaxParticlesAlive) << "frame " << frame;
    ASSERT_EQ(pool->used, alive()) << "frame " << frame;
  }
  EXPECT_EQ(alive(), ParticleSystem::kMaxParticlesAlive);  // full, and refilled after the first ones died
  EXPECT_GT(pool->refused, 0u);
  // The systems that held particles give them back when they go; the others take the room.
  size_t gone = 0;
  for (auto*& p : fx)
    if (!p->Particles().empty() && gone < 3) {
      gone += 1;
      scene.Destroy(&p->GetSceneObject());
      p = nullptr;
    }
  scene.RunFrame(kFrame);
  EXPECT_EQ(pool->used, alive());
  scene.RunFrame(kFrame);
  EXPECT_EQ(alive(), ParticleSystem::kMaxParticlesAlive);
  for (auto* p : fx)
    if (p) p->Stop(true);
  EXPECT_EQ(pool->used, 0u);
}

TEST(RenderParticles, SameSeedSameRunAndSpreadIsBounded) {
  auto run = [] {
    Scene scene;
    auto* fx = scene.CreateObject("Fx")->AddComponent<ParticleSystem>();
    fx->burstCount = 50;
    fx->spreadAngle = 40;
    fx->Play();
    return fx->Particles();
  };
  const auto a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].velocity, b[i].velocity);
  for (const auto& p : a) EXPECT_GE(glm::normalize(p.velocity).y, std::cos(glm::radians(40.0f)) - 1e-5f);
}

class RenderTrail : public ::testing::Test {
 protected:
  void SetUp() override {
    object = scene.CreateObject("Bullet");
    trail = object->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    trail->minVertexDistance = 0.25f;
    trail->startWidth = 0.4f;
    trail->endWidth = 0;
  }
  void MoveAndRun(const Vec3& p) {
    object->GetTransform().SetPosition(p);
    scene.RunFrame(kFrame);
  }
  Scene scene;
  SceneObject* object = nullptr;
  TrailRenderer* trail = nullptr;
};

TEST_F(RenderTrail, DropsPointsByDistanceAndAgesThemOut) {
  MoveAndRun(Vec3(0, 0, 0));
  MoveAndRun(Vec3(0.1f, 0, 0));  // closer than minVertexDistance to the last point
  ASSERT_EQ(trail->Points().size(), 1u);
  MoveAndRun(Vec3(0.3f, 0, 0));
  MoveAndRun(Vec3(0.6f, 0, 0));
  ASSERT_EQ(trail->Points().size(), 3u);
  EXPECT_EQ(trail->Points().back().position, Vec3(0.6f, 0, 0));
  EXPECT_NEAR(trail->AgeOf(trail->Points().front()), 3 * kFrame, 1e-4f);

  // Standing still: no new points, and after `time` seconds the old ones are gone; an emitting trail then
  // starts again from one point at the object.
  for (int i = 0; i < 5; ++i) MoveAndRun(Vec3(0.6f, 0, 0));
  EXPECT_EQ(trail->Points().size(), 1u);
  for (int i = 0; i < 2; ++i) MoveAndRun(Vec3(0.6f, 0, 0));
  ASSERT_EQ(trail->Points().size(), 1u);
  EXPECT_LT(trail->AgeOf(trail->Points().front()), 2.5f * kFrame);  // dropped again, not the old one

  trail->emitting = false;
  MoveAndRun(Vec3(5, 0, 0));
  EXPECT_EQ(trail->Points().size(), 1u);
  for (int i = 0; i < 7; ++i) MoveAndRun(Vec3(5, 0, 0));
  EXPECT_TRUE(trail->Points().empty());
  Ribbon ribbon;
  trail->BuildGeometry(Vec3(0, 10, 0), ribbon);
  EXPECT_TRUE(ribbon.vertices.empty());
}

TEST_F(RenderTrail, RibbonTapersFromTheObjectAndFacesTheViewer) {
  MoveAndRun(Vec3(0, 0, 0));
  MoveAndRun(Vec3(0, 0, 1));
  MoveAndRun(Vec3(0, 0, 2));
  object->GetTransform().SetPosition(Vec3(0, 0, 2.1f));  // the head follows the object between points
  Ribbon ribbon;
  const Vec3 eye(0, 10, 1);
  trail->BuildGeometry(eye, ribbon);
  ASSERT_EQ(ribbon.vertices.size(), 8u);  // head + three points, two edges each
  ASSERT_EQ(ribbon.indices.size(), 18u);
  const float headWidth = glm::distance(ribbon.vertices[0].position, ribbon.vertices[1].position);
  const float tailWidth = glm::distance(ribbon.vertices[6].position, ribbon.vertices[7].position);
  EXPECT_NEAR(headWidth, 0.4f, 1e-4f);
  EXPECT_LT(tailWidth, headWidth);
  EXPECT_NEAR(ribbon.vertices[0].position.z, 2.1f, 1e-5f);
  for (size_t t = 0; t < ribbon.indices.size(); t += 3) {
    const Vec3 a = ribbon.vertices[ribbon.indices[t]].position, b = ribbon.vertices[ribbon.indices[t + 1]].position,
               c = ribbon.vertices[ribbon.indices[t + 2]].position;
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), eye - a), 0);
  }
}

TEST(RenderLine, FlatRibbonOnTheGroundWithTiledU) {
  Scene scene;
  auto* line = scene.CreateObject("Way")->AddComponent<LineRenderer>();
  line->width = 0.5f;
  line->SetPosition(0, Vec3(0, 0.1f, 0));
  line->SetPosition(1, Vec3(4, 0.1f, 0));
  Ribbon ribbon;
  line->BuildGeometry(ribbon);
  ASSERT_EQ(ribbon.vertices.size(), 4u);
  ASSERT_EQ(ribbon.indices.size(), 6u);
  // Point 0's edges, then point 1's; left is +z looking along +x in a left-handed world with y up.
  EXPECT_EQ(ribbon.vertices[0].position, Vec3(0, 0.1f, 0.25f));
  EXPECT_EQ(ribbon.vertices[1].position, Vec3(0, 0.1f, -0.25f));
  EXPECT_EQ(ribbon.vertices[3].position, Vec3(4, 0.1f, -0.25f));
  EXPECT_EQ(ribbon.vertices[0].uv, Vec2(0, 0));
  EXPECT_EQ(ribbon.vertices[3].uv, Vec2(8, 1));  // one tile per width: 4 / 0.5
  for (size_t t = 0; t < 6; t += 3) {
    const Vec3 a = ribbon.vertices[ribbon.indices[t]].position, b = ribbon.vertices[ribbon.indices[t + 1]].position,
               c = ribbon.vertices[ribbon.indices[t + 2]].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0);
  }

  // A line drawn on one point (a way that has just been opened) has no area.
  ribbon.Clear();
  line->SetPosition(1, Vec3(0, 0.1f, 0));
  line->BuildGeometry(ribbon);
  EXPECT_TRUE(ribbon.vertices.empty());

  // Local-space points follow the object.
  line->useWorldSpace = false;
  line->GetTransform().SetPosition(Vec3(10, 0, 0));
  line->SetPosition(1, Vec3(0, 0.1f, 2));
  line->BuildGeometry(ribbon);
  ASSERT_EQ(ribbon.vertices.size(), 4u);
  EXPECT_NEAR(ribbon.vertices[2].position.x, 9.75f, 1e-5f);  // left of +z is -x
  EXPECT_NEAR(ribbon.vertices[2].position.z, 2, 1e-5f);

  LogCapture log;
  line->SetPosition(2, Vec3(1));
  EXPECT_EQ(line->PositionCount(), 2);
  EXPECT_TRUE(log.Contains("LineRenderer on \"Way\": position index 2 outside 0..1"));
}

}  // namespace
