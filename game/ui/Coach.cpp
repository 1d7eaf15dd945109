#include "game/ui/Coach.h"

#include <cmath>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Storage.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/buildings/Building.h"
#include "game/buildings/Tower.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/LevelWind.h"
#include "game/ui/WindMgr.h"

namespace game {
namespace {

bool IsPlayers(const Building* b) {
  const PlayerController* owner = b ? b->Owner() : nullptr;
  return owner && owner->PlayerType() == PlayerType::Player;
}

}  // namespace

const std::vector<Coach::Lesson>& Coach::Lessons() {
  static const std::vector<Lesson> lessons = {
      {kDragLesson, ""},
      {"strength", "The number is a building's strength.\nYour warriors raise it, enemy warriors lower it;\na hit at 0 takes the building."},
      {"dots", "The dots are a building's ways:\na full dot is a free way, a ring a way laid.\nA higher stage holds more."},
      {"growth", "Houses grow stronger with time.\nAt 10 and 30 a house rises a stage\nand can hold one more way."},
      {"contest", "Ways of two sides between the same buildings\nmeet in the middle,\nand their warriors fight there."},
      {"eraser", "Swipe across the ground\nto erase your own ways."},
      {"tower", "A tower shoots enemy warriors\ninside its ring."},
      {"ignored", "A building with a hollow plate\ndoes not count for the win."},
  };
  return lessons;
}

void Coach::Start() {
  engine::Scene& scene = GetScene();
  if (const engine::Platform* platform = scene.GetPlatform()) folder = platform->PersistentDataPath();
  if (!folder.empty()) {
    // A store that cannot be read is reported once by its reader and read as empty: every lesson
    // shows, and nothing is written to it afterwards (which would report again).
    const long errorsBefore = engine::Log::ErrorCount();
    engine::Preferences prefs(folder);
    storeBroken = engine::Log::ErrorCount() != errorsBefore;
    for (const Lesson& lesson : Lessons())
      if (prefs.GetInt(std::string(kKeyPrefix) + lesson.id) != 0) seen.insert(lesson.id);
  }
  GameEvents::Installed(scene).reported.Subscribe(this, &Coach::OnGameEvent);
}

bool Coach::HasView() {
  if (usable) return true;
  if (viewTried) return false;
  viewTried = true;
  engine::Scene& scene = GetScene();
  auto view = GameContext::Of(*this)->ResSvc->LoadTemplate(kView, true);
  if (!view) {
    engine::Log::Error(std::string("Coach: no view template \"") + kView + "\"; the game plays without the coach");
    return false;
  }
  engine::InstantiateParams params;
  params.parent = &GetTransform();
  engine::SceneObject* root = view->Instantiate(scene, params);
  hand = root ? root->GetTransform().Find("Hand") : nullptr;
  card = root ? root->GetTransform().Find("Card") : nullptr;
  engine::Transform* text = card ? card->Find("Text") : nullptr;
  cardText = text ? text->GetSceneObject().GetComponent<engine::Text>() : nullptr;
  auto* button = card ? card->GetSceneObject().GetComponent<engine::Button>() : nullptr;
  if (!hand || !cardText || !button) {
    engine::Log::Error(std::string(kView) +
                       ": needs \"Hand\", \"Card\" with a Button and \"Card/Text\" with a Text; the game plays without the coach");
    if (root) scene.Destroy(root);
    return false;
  }
  button->AddListener(engine::Action::Bind(this, &Coach::ClickBtnSkip));
  usable = true;
  Hide();
  return true;
}

void Coach::OnDestroy() {
  if (auto* events = GetScene().GetSystem<GameEvents>()) events->reported.Unsubscribe(this, &Coach::OnGameEvent);
}

void Coach::Update() {
  GameContext& game = *GameContext::Of(*this);
  const LevelWind* playing = game.WindMgr ? game.WindMgr->GetWind<LevelWind>() : nullptr;
  const Level* level = game.LevelSys ? game.LevelSys->Level.Get() : nullptr;
  const bool now = playing && playing->IsOpen() && level && !level->IsEnd() && game.LevelSys->TextSource().empty();
  if (now && !inMatch) {
    if (!HasView()) return;
    inMatch = true;
    OnMatchStart();
  } else if (!now && inMatch) {
    inMatch = false;
    pending.clear();
    Hide();
  }
  if (!inMatch) return;
  const float dt = GetScene().GetTime().deltaTime;
  if (!shown.empty()) {
    shownFor += dt;
    // The fingertip stays until the first way is laid; a card for a while.
    if (shown == kDragLesson ? playerWaysLaid > 0 : shownFor >= kCardSeconds) Hide();
  } else if ((restFor -= dt) <= 0) {
    ShowNext();
  }
  if (shown == kDragLesson) MoveHand();
}

void Coach::OnMatchStart() {
  playerWaysLaid = 0;
  const Level* level = GameContext::Of(*this)->LevelSys->Level.Get();
  const int number = GameContext::Of(*this)->SaveSvc->CurrentLevelNum();
  if (number == 1) Queue(kDragLesson);
  if (number >= 2) Queue("growth");
  bool tower = false, ignored = false;
  for (const auto& ref : level->buildings()) {
    const Building* b = ref.Get();
    tower = tower || dynamic_cast<const Tower*>(b);
    ignored = ignored || (b && b->IsCanBeIgnoreToWin());
  }
  if (tower) Queue("tower");
  if (ignored) Queue("ignored");
}

void Coach::OnGameEvent(const GameEvent& event) {
  if (!inMatch) return;
  if (event.name == "way_laid" && IsPlayers(event.from)) {
    ++playerWaysLaid;
    Queue("strength");
    Queue("dots");
    if (GameContext::Of(*this)->SaveSvc->CurrentLevelNum() >= 2) Queue("eraser");
  } else if (event.name == "way_contested" && (IsPlayers(event.from) || IsPlayers(event.to))) {
    Queue("contest");
  }
}

void Coach::Queue(const std::string& id) {
  if (seen.count(id) || shown == id) return;
  for (const std::string& p : pending)
    if (p == id) return;
  pending.push_back(id);
}

void Coach::ShowNext() {
  if (pending.empty()) return;
  shown = pending.front();
  pending.erase(pending.begin());
  shownFor = 0;
  MarkSeen(shown);
  const char* text = "";
  for (const Lesson& lesson : Lessons())
    if (shown == lesson.id) text = lesson.text;
  const bool isCard = *text != 0;
  if (isCard) cardText->SetText(text);
  card->GetSceneObject().SetActive(isCard);
  hand->GetSceneObject().SetActive(shown == kDragLesson);
}

void Coach::Hide() {
  if (!shown.empty() && shown != kDragLesson) restFor = kGapSeconds;
  shown.clear();
  if (engine::Transform* c = card.Get()) c->GetSceneObject().SetActive(false);
  if (engine::Transform* h = hand.Get()) h->GetSceneObject().SetActive(false);
}

void Coach::ClickBtnSkip() {
  pending.clear();
  Hide();
}

bool Coach::IsHandShown() const { return hand && hand->GetSceneObject().ActiveInHierarchy(); }
bool Coach::IsCardShown() const { return card && card->GetSceneObject().ActiveInHierarchy(); }

void Coach::MarkSeen(const std::string& id) {
  seen.insert(id);
  if (storeBroken || folder.empty()) return;
  // Read afresh each time, so a store cleared meanwhile (ClearUserData) keeps only what is shown after.
  engine::Preferences prefs(folder);
  prefs.SetInt(kKeyPrefix + id, 1);
  if (!prefs.Save()) {
    // Reported once by the store; the lessons are remembered for this run only.
    storeBroken = true;
  }
}

void Coach::MoveHand() {
  engine::Transform* h = hand.Get();
  const engine::Camera* camera = engine::Camera::Main(GetScene());
  const Level* level = GameContext::Of(*this)->LevelSys->Level.Get();
  if (!h || !camera || !level) return;
  // From the player's first building with a free way to the nearest building that is not theirs.
  const Building* from = nullptr;
  for (const auto& ref : level->buildings())
    if (const Building* b = ref.Get(); !from && IsPlayers(b) && b->RemainWayNum() > 0) from = b;
  const Building* to = nullptr;
  float best = 0;
  for (const auto& ref : level->buildings()) {
    const Building* b = ref.Get();
    if (!from || !b || IsPlayers(b)) continue;
    const float d = glm::length(b->WayPos() - from->WayPos());
    if (!to || d < best) to = b, best = d;
  }
  if (!from || !to) return;
  const float phase = std::fmod(shownFor, kHandCycleSeconds) / kHandCycleSeconds;
  // Out along the way for most of the cycle, then a short rest at the target.
  const float t = std::min(phase / 0.75f, 1.0f);
  const engine::Vec3 a = camera->WorldToScreenPoint(from->WayPos()), b = camera->WorldToScreenPoint(to->WayPos());
  h->SetPosition(engine::Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0));
}

void Coach::Reflect(engine::FieldList<Coach>&) {}

}  // namespace game
