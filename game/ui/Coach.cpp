/*
 * Teaches the game during play with short lessons, one at a time, each a moving hand or a text
 * card. The start of a match and the game's events put lesson ids into pending; Update shows the
 * first one, times it with shownFor and lets restFor run out before the next. A lesson is marked
 * as seen when it appears, and Queue turns it away from then on. The view is built at the first
 * match that can use it; without a view inMatch stays false and Update and the event handler do
 * nothing. A card is sized to its text, then placed where it hides least.
 */
#include "game/ui/Coach.h"

#include <algorithm>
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
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "game/buildings/Building.h"
#include "game/buildings/Tower.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"
#include "game/ui/WindowBase.h"

namespace game {
namespace {

// The ring may be a descendant of the named object, so the whole chain of parents is searched,
// starting with the transform itself.
bool IsTowerRing(const engine::Transform& t) {
  for (const engine::Transform* p = &t; p; p = p->Parent())
    if (p->GetSceneObject().Name() == "TowerRadius") return true;
  return false;
}

// False for a null building and for one without an owner, so callers can pass either unchecked.
bool IsPlayers(const Building* b) {
  const PlayerController* owner = b ? b->Owner() : nullptr;
  return owner && owner->PlayerType() == PlayerType::Player;
}

}  // namespace

// The ids are also the keys under which seen lessons are stored, so renaming one shows that lesson
// again to players who already had it. An entry without text brings up no card.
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
    // The store is read once here into seen; Queue asks that set and not the disk.
    engine::Preferences prefs(folder);
    storeBroken = engine::Log::ErrorCount() != errorsBefore;
    for (const Lesson& lesson : Lessons())
      if (prefs.GetInt(std::string(kKeyPrefix) + lesson.id) != 0) seen.insert(lesson.id);
  }
  GameEvents::Installed(scene).reported.Subscribe(this, &Coach::OnGameEvent);
  ListenToMatch(true);
}

void Coach::ListenToMatch(bool listen) {
  // Guards against subscribing twice, and lets OnDestroy call this without a context lookup when
  // nothing was ever subscribed.
  if (listen == listening) return;
  GameContext* game = GameContext::Of(*this);  // none: reported there; the coach stays idle
  if (!game) return;
  // Set only once a context was found, so a call that found none can be repeated later.
  listening = listen;
  MatchSignals& match = game->matchSignals;
  // One list of signals serves both directions, so what is subscribed and what is unsubscribed
  // cannot drift apart.
  const auto each = [&](engine::Multicast<>& signal, void (Coach::*handler)()) {
    if (listen) signal.Subscribe(this, handler);
    else signal.Unsubscribe(this, handler);
  };
  each(match.playStarted, &Coach::OnPlayStarted);
  each(match.won, &Coach::OnMatchOver);
  each(match.lost, &Coach::OnMatchOver);
  each(match.levelCleared, &Coach::OnMatchOver);
}

// Tries to build the view once. After a failure viewTried makes later calls answer false at once,
// so the error is logged a single time and not at each match.
bool Coach::HasView() {
  if (usable) return true;
  if (viewTried) return false;
  viewTried = true;
  engine::Scene& scene = GetScene();
  GameContext* game = GameContext::Of(*this);
  auto view = game && game->ResSvc ? game->ResSvc->LoadTemplate(kView, true) : nullptr;
  if (!view) {
    engine::Log::Error(std::string("Coach: no view template \"") + kView + "\"; the game plays without the coach");
    return false;
  }
  engine::InstantiateParams params;
  // Under the interface's root, after every window, so a card that must go over the title or the bar
  // is drawn over them rather than beneath.
  engine::Transform* windows = &GetTransform();
  while (windows->Parent() && !windows->GetSceneObject().GetComponent<WindowBase>()) windows = windows->Parent();
  // The loop stops at the nearest window above the coach, or at the topmost transform if there is
  // none. With no parent there, the view goes under the coach itself.
  params.parent = windows->Parent() ? windows->Parent() : &GetTransform();
  engine::SceneObject* root = view->Instantiate(scene, params);
  viewRoot = root;
  hand = root ? root->GetTransform().Find("Hand") : nullptr;
  card = root ? root->GetTransform().Find("Card") : nullptr;
  engine::Transform* text = card ? card->Find("Text") : nullptr;
  cardText = text ? text->GetSceneObject().GetComponent<engine::Text>() : nullptr;
  auto* button = card ? card->GetSceneObject().GetComponent<engine::Button>() : nullptr;
  if (!hand || !cardText || !button) {
    engine::Log::Error(std::string(kView) +
                       ": needs \"Hand\", \"Card\" with a Button and \"Card/Text\" with a Text; the game plays without the coach");
    // A view with parts missing is removed again, so no half-working hand or card stays on the
    // screen.
    if (root) scene.Destroy(root);
    viewRoot = nullptr;
    return false;
  }
  button->AddListener(engine::Action::Bind(this, &Coach::ClickBtnSkip));
  usable = true;
  // The template's parts may be active as loaded; nothing is to show before the first lesson.
  Hide();
  return true;
}

void Coach::OnDestroy() {
  if (auto* events = GetScene().GetSystem<GameEvents>()) events->reported.Unsubscribe(this, &Coach::OnGameEvent);
  ListenToMatch(false);
  // The view normally hangs under a parent of the coach's window, not under the coach, so it has
  // to be destroyed by hand.
  if (engine::SceneObject* view = viewRoot.Get()) GetScene().Destroy(view);
}

// Starts a match's lessons from a clean state. HasView comes last in the test, so the template is
// loaded only when there is a level to teach on.
void Coach::OnPlayStarted() {
  GameContext* game = GameContext::Of(*this);
  const Level* level = game && game->LevelSys ? game->LevelSys->Level.Get() : nullptr;
  // A level from a file (a tool's, a test's) is not one of the lessons' levels.
  if (!level || !game->LevelSys->TextSource().empty() || !HasView()) return;
  inMatch = true;
  levelNum = game->LevelSys->PlayedLevelNum();
  playerWaysLaid = 0;
  // Cleared before Hide, which sets restFor again if a card is still up; the next lesson then
  // waits for the gap.
  shownFor = restFor = 0;
  pending.clear();
  Hide();
  // The order of these calls is the order of showing: on level 3 with a tower, "growth" comes
  // first and "tower" after it. Lessons already seen drop out in Queue.
  if (levelNum == 1) Queue(kDragLesson);
  if (levelNum >= 2) Queue("growth");
  bool tower = false, ignored = false;
  for (const auto& ref : level->buildings()) {
    const Building* b = ref.Get();
    tower = tower || dynamic_cast<const Tower*>(b);
    ignored = ignored || (b && b->IsCanBeIgnoreToWin());
  }
  if (tower) Queue("tower");
  if (ignored) Queue("ignored");
}

void Coach::OnMatchOver() {
  inMatch = false;
  pending.clear();
  Hide();
}

// Runs one of three states: a lesson is up, a rest is running, or the next lesson is due. restFor
// keeps falling while nothing is pending, so a lesson queued after a quiet spell appears on the
// next update.
void Coach::Update() {
  if (!inMatch) return;
  const float dt = GetScene().GetTime().deltaTime;
  if (!shown.empty()) {
    shownFor += dt;
    // The hand stays until the first way is laid; a card for a while.
    if (shown == kDragLesson ? playerWaysLaid > 0 : shownFor >= kCardSeconds) Hide();
  } else if ((restFor -= dt) <= 0) {
    ShowNext();
  }
  // After ShowNext, so the hand is already in place on the frame in which it appears.
  if (shown == kDragLesson) MoveHand();
}

// The first way the player lays ends the hand lesson at the next update, through playerWaysLaid,
// and queues the cards that explain what was just done.
void Coach::OnGameEvent(const GameEvent& event) {
  if (!inMatch) return;
  if (event.name == "way_laid" && IsPlayers(event.from)) {
    ++playerWaysLaid;
    Queue("strength");
    Queue("dots");
    if (levelNum >= 2) Queue("eraser");
  } else if (event.name == "way_contested" && (IsPlayers(event.from) || IsPlayers(event.to))) {
    Queue("contest");
  }
}

// Keeps each id in pending at most once, so an event that repeats many times in a match still
// brings one card.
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
  // Marked on appearing, not on closing: a lesson cut short by the end of the match does not
  // return, while one still waiting in pending stays unseen and can be queued in a later match.
  MarkSeen(shown);
  const char* text = "";
  for (const Lesson& lesson : Lessons())
    if (shown == lesson.id) text = lesson.text;
  // The text decides about the card and the id about the hand, each set on every call, so nothing
  // of the previous lesson stays visible.
  const bool isCard = *text != 0;
  if (isCard) {
    cardText->SetText(text);
    FitCard(text);
  }
  card->GetSceneObject().SetActive(isCard);
  hand->GetSceneObject().SetActive(shown == kDragLesson);
}

void Coach::Hide() {
  // Tested before shown is cleared. Only a card is followed by a rest; after the hand the next
  // lesson may come on the following update.
  if (!shown.empty() && shown != kDragLesson) restFor = kGapSeconds;
  shown.clear();
  if (engine::Transform* c = card.Get()) c->GetSceneObject().SetActive(false);
  if (engine::Transform* h = hand.Get()) h->GetSceneObject().SetActive(false);
}

// Drops the waiting lessons along with the open card. They were not marked as seen, so a later
// match can offer them again.
void Coach::ClickBtnSkip() {
  pending.clear();
  Hide();
}

// Asks for activity in the whole hierarchy, so a hand under a hidden parent does not count as
// shown.
bool Coach::IsHandShown() const { return hand && hand->GetSceneObject().ActiveInHierarchy(); }
const engine::Transform* Coach::HandView() const { return hand.Get(); }
const engine::Transform* Coach::CardView() const { return card.Get(); }
bool Coach::IsCardShown() const { return card && card->GetSceneObject().ActiveInHierarchy(); }

void Coach::MarkSeen(const std::string& id) {
  // Remembered in memory before the store is considered, so without a folder or with a broken
  // store a lesson still shows only once in this run.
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

const Level* Coach::PlayedLevel() const {
  const GameContext* game = GameContext::Of(*this);
  return game && game->LevelSys ? game->LevelSys->Level.Get() : nullptr;
}

// Works out both ends anew on each call, so the hand follows a moving camera and buildings that
// change sides. When an end is missing it stays where it was.
void Coach::MoveHand() {
  engine::Transform* h = hand.Get();
  const engine::Camera* camera = engine::Camera::Main(GetScene());
  const Level* level = PlayedLevel();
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
    // The first candidate is taken whatever its distance; on a tie the earlier building in the
    // level's list stays.
    if (!to || d < best) to = b, best = d;
  }
  if (!from || !to) return;
  const engine::Vec3 a = camera->WorldToScreenPoint(from->WayPos()), b = camera->WorldToScreenPoint(to->WayPos());
  // The remainder makes the gesture repeat: after one and a half cycles the phase is 0.5. ShowNext
  // sets shownFor to 0, so the hand starts with the press.
  const HandPose pose = HandPoseAt(std::fmod(shownFor, kHandCycleSeconds) / kHandCycleSeconds);
  h->SetPosition(engine::Vec3(a.x + (b.x - a.x) * pose.along, a.y + (b.y - a.y) * pose.along, 0));
  // Scales a part and sets only its alpha, leaving the colour as it is; a part the template lacks
  // is skipped.
  const auto pose2d = [](engine::Transform* part, float scale, float alpha) {
    if (!part) return;
    part->SetLocalScale(engine::Vec3(scale, scale, 1));
    if (auto* image = part->GetSceneObject().GetComponent<engine::Image>()) {
      engine::Vec4 c = image->GetColor();
      c.w = alpha;
      image->SetColor(c);
    }
  };
  pose2d(h->Find("Finger"), pose.scale, pose.alpha);
  // The press ripple: where the finger comes down, growing and fading as it moves off.
  pose2d(h->Find("Ring"), pose.ripple, pose.rippleAlpha);
}

Coach::HandPose Coach::HandPoseAt(float phase) {
  // Comes down (0-0.15), drags to the target (0.15-0.75), lifts and fades (0.75-1).
  HandPose pose;
  // Eases in and out: 0 stays 0, 0.5 stays 0.5 and 1 stays 1, with no speed at either end, so the
  // drag starts and stops softly.
  const auto smooth = [](float t) { return t * t * (3 - 2 * t); };
  if (phase < 0.15f) {
    const float t = phase / 0.15f;
    pose.scale = 1.25f - 0.25f * smooth(t);
    pose.alpha = t;
  } else if (phase < 0.75f) {
    // At phase 0.45 the drag is half done: 0.3 / 0.6 is 0.5, which the easing leaves at 0.5.
    pose.along = smooth((phase - 0.15f) / 0.6f);
  } else {
    const float t = (phase - 0.75f) / 0.25f;
    pose.along = 1;
    pose.scale = 1 + 0.2f * t;
    pose.alpha = 1 - t;
  }
  // The ripple runs from phase 0.1 to 0.4, overlapping both the press and the start of the drag.
  // At 0.25 down is 0.5, which gives a scale of 0.8 and an alpha of 0.4.
  const float down = std::clamp((phase - 0.1f) / 0.3f, 0.0f, 1.0f);
  pose.ripple = 0.4f + 0.8f * down;
  pose.rippleAlpha = phase < 0.1f ? 0 : 0.8f * (1 - down);
  return pose;
}

void Coach::FitCard(const std::string& text) {
  auto* cardRect = engine::RectOf(card->GetSceneObject());
  auto* textRect = cardText ? engine::RectOf(cardText->GetSceneObject()) : nullptr;
  if (!cardRect || !textRect) return;
  // As tall as its lines need, so a short lesson hides less of the field.
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const float textHeight = kCardLineHeight * static_cast<float>(lines);
  const float height = textHeight + kCardFooter + kCardPadding;
  cardRect->SetSizeDelta(engine::Vec2(kCardWidth, height));
  textRect->SetSizeDelta(engine::Vec2(textRect->SizeDelta().x, textHeight));
  // Puts the top of the text one padding below the card's top edge; what remains under it is
  // exactly the footer, in whose middle "Close" is centred.
  textRect->SetAnchoredPosition(engine::Vec2(0, height / 2 - kCardPadding - textHeight / 2));
  if (engine::Transform* close = card->Find("Close"))
    if (auto* closeRect = engine::RectOf(close->GetSceneObject()))
      closeRect->SetAnchoredPosition(engine::Vec2(0, -height / 2 + kCardFooter / 2));
  cardRect->ApplyLayout();
  PlaceCard(*cardRect);
}

void Coach::PlaceCard(engine::RectTransform& cardRect) {
  const engine::Platform* platform = GetScene().GetPlatform();
  const engine::Camera* camera = engine::Camera::Main(GetScene());
  if (!platform || !camera) return;
  // All obstacles are boxes in screen pixels, whether they come from the interface or from the
  // scene.
  Obstacles around;
  if (const Level* level = PlayedLevel())
    for (const auto& ref : level->buildings())
      if (const Building* b = ref.Get()) around.buildings.push_back(DrawnBox(*b, *camera));
  // What the other windows show; the labels beside the coach belong to their buildings, judged whole.
  const engine::Transform* own = &GetTransform();
  while (own && !own->GetSceneObject().GetComponent<WindowBase>()) own = own->Parent();
  for (const engine::Graphic* graphic : GetScene().FindComponents<engine::Graphic>()) {
    // Fully transparent graphics hide nothing, and the card must not count itself as an obstacle.
    if (graphic->GetColor().w <= 0 || (own && graphic->GetTransform().IsChildOf(own)) ||
        (viewRoot && graphic->GetTransform().IsChildOf(&viewRoot->GetTransform())))
      continue;
    const auto* rect = engine::RectOf(graphic->GetSceneObject());
    if (!rect) continue;
    const bool button = graphic->GetSceneObject().GetComponent<engine::Button>() != nullptr;
    (button ? around.buttons : around.panels).push_back(BoxOf(*rect));
  }
  const engine::Vec2 screen(static_cast<float>(platform->ScreenWidth()), static_cast<float>(platform->ScreenHeight()));
  // The full width where it fits; a narrower card (its text shrinks) where only a corner is free.
  const float fullWidth = cardRect.SizeDelta().x;
  Spot best;
  float bestWidth = fullWidth;
  for (const float width : {fullWidth, fullWidth * kNarrowCard}) {
    cardRect.SetSizeDelta(engine::Vec2(width, cardRect.SizeDelta().y));
    const ScreenBox box = BoxOf(cardRect);
    const Spot spot = ClearSpot(box.max - box.min, screen, around);
    // The full width is tried first and always taken; the narrow card replaces it only if it hides
    // less, not merely for lying nearer the middle.
    if (width == fullWidth || spot.HidesLess(best)) best = spot, bestWidth = width;
  }
  // The loop leaves the narrow width set, so the chosen one is put back before the card is
  // measured again.
  cardRect.SetSizeDelta(engine::Vec2(bestWidth, cardRect.SizeDelta().y));
  if (auto* textRect = cardText ? engine::RectOf(cardText->GetSceneObject()) : nullptr)
    textRect->SetSizeDelta(engine::Vec2(bestWidth - kCardPadding * 3, textRect->SizeDelta().y));
  const ScreenBox now = BoxOf(cardRect);
  // Guards the division below against a card without width on the screen.
  if (!(now.max.x > now.min.x) || bestWidth <= 0) return;
  // The place was chosen in pixels, but the anchored position is in layout units. A card 800 units
  // wide that covers 400 pixels gives 2, so a shift of 30 pixels becomes 60 units.
  const float unitsPerPixel = bestWidth / (now.max.x - now.min.x);
  cardRect.SetAnchoredPosition(cardRect.AnchoredPosition() + (best.centre - (now.min + now.max) * 0.5f) * unitsPerPixel);
}

// Takes the corners' x and y as pixels, the space DrawnBox also uses. Going through all four
// corners keeps the box right for a rotated or mirrored rectangle.
Coach::ScreenBox Coach::BoxOf(const engine::RectTransform& rect) {
  engine::Vec3 c[4];
  rect.GetWorldCorners(c);
  ScreenBox box{engine::Vec2(c[0]), engine::Vec2(c[0])};
  for (const auto& v : c) box.min = glm::min(box.min, engine::Vec2(v)), box.max = glm::max(box.max, engine::Vec2(v));
  return box;
}

Coach::ScreenBox Coach::DrawnBox(const Building& building, const engine::Camera& camera) {
  // Starts inside out, so the first point sets both corners. A building without a mesh keeps this
  // box, and its overlap with any place comes out as 0.
  ScreenBox box{engine::Vec2(1e9f), engine::Vec2(-1e9f)};
  for (const auto* r : building.GetSceneObject().GetComponentsInChildren<engine::MeshRenderer>()) {
    const engine::Mesh* mesh = r->GetMesh().get();
    // The ring marks a tower's range and is not part of the building; counting it would block much
    // of the field.
    if (!mesh || IsTowerRing(r->GetTransform())) continue;
    // Its points, not its bounds: a tall tower's bounding box seen from above reaches far past it.
    const engine::Mat4& m = r->GetTransform().LocalToWorld();
    for (const engine::MeshVertex& v : mesh->Vertices()) {
      const engine::Vec2 p(camera.WorldToScreenPoint(engine::Vec3(m * engine::Vec4(v.position, 1))));
      box.min = glm::min(box.min, p), box.max = glm::max(box.max, p);
    }
  }
  return box;
}

// Compares in order of importance: a difference in buttons decides before buildings are looked at,
// and buildings before panels. Areas within half a pixel count as equal, so rounding noise in one
// rank does not overrule the next.
bool Coach::Spot::HidesLess(const Spot& o) const {
  constexpr float kSame = 0.5f;  // square pixels
  if (std::abs(buttons - o.buttons) > kSame) return buttons < o.buttons;
  if (std::abs(buildings - o.buildings) > kSame) return buildings < o.buildings;
  return panels < o.panels - kSame;
}

bool Coach::Spot::Better(const Spot& o) const {
  if (HidesLess(o)) return true;
  // Distance decides only when neither place hides less than the other.
  return !o.HidesLess(*this) && distance < o.distance;
}

Coach::Spot Coach::ClearSpot(engine::Vec2 size, engine::Vec2 screen, const Obstacles& around) {
  const auto overlap = [](const ScreenBox& a, const ScreenBox& b) {
    // Both sides must be positive: two negative ones, from boxes apart in x and in y, would
    // multiply to a false positive area.
    const engine::Vec2 d = glm::min(a.max, b.max) - glm::max(a.min, b.min);
    return d.x > 0 && d.y > 0 ? d.x * d.y : 0.0f;
  };
  const engine::Vec2 margin(std::min(screen.x, screen.y) * 0.01f);
  // The range the card's centre may take. On a 1080 by 1920 screen the margin is 10.8, so a card
  // 600 wide has its centre between 310.8 and 769.2.
  const engine::Vec2 lo = size * 0.5f + margin, hi = screen - size * 0.5f - margin;
  const engine::Vec2 middle = screen * 0.5f;
  Spot best;
  best.centre = middle;
  if (hi.x < lo.x || hi.y < lo.y) return best;  // larger than the screen: centred
  // A grid of places over the screen: the one hiding least, first of the buttons, then of the
  // buildings, then of the other windows' panels (a title or bar is missed least for a few seconds);
  // among equals the one nearest the middle, where the eye is.
  bool any = false;
  // Both ends are included, so the places touching the margins are tried as well, kPlaceSteps + 1
  // along each axis.
  for (int iy = 0; iy <= kPlaceSteps; ++iy) {
    for (int ix = 0; ix <= kPlaceSteps; ++ix) {
      Spot spot;
      spot.centre = engine::Vec2(lo.x + (hi.x - lo.x) * static_cast<float>(ix) / kPlaceSteps,
                                 lo.y + (hi.y - lo.y) * static_cast<float>(iy) / kPlaceSteps);
      const ScreenBox place{spot.centre - size * 0.5f, spot.centre + size * 0.5f};
      // Areas are added up, so a spot where two buttons overlap counts twice.
      for (const ScreenBox& b : around.buttons) spot.buttons += overlap(place, b);
      for (const ScreenBox& b : around.buildings) spot.buildings += overlap(place, b);
      for (const ScreenBox& b : around.panels) spot.panels += overlap(place, b);
      spot.distance = glm::length(spot.centre - middle);
      // The first place is taken without a comparison, because best still holds no measured
      // overlaps.
      if (!any || spot.Better(best)) best = spot, any = true;
    }
  }
  return best;
}

// Adds nothing to the field list, so the coach has no fields to be set through it.
void Coach::Reflect(engine::FieldList<Coach>&) {}

}  // namespace game
