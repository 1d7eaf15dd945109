#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {
class Camera;
class RectTransform;
class Template;
}

namespace game {

class Building;
class Level;
struct GameEvent;

// Teaches the first levels: an animated hand shows the first drag on level 1, then one short card per
// rule when it first matters, placed clear of the buildings and buttons. It listens to the match's
// signals and the game's events; nothing of the model calls it. What was shown is kept in the engine's preference store (never in the save), so
// each lesson shows once per device and ClearUserData brings them back. A tap on the card closes it.
// Without its view template, or with a store it cannot read or write, it says so once and the game
// plays on (without the coach, or teaching again next time).
class Coach : public engine::Component {
 public:
  static void Reflect(engine::FieldList<Coach>& f);

  static constexpr const char* kView = "ResTemplates/ui/CoachView";
  static constexpr const char* kKeyPrefix = "coach.";
  static constexpr const char* kDragLesson = "drag";
  static constexpr float kCardSeconds = 7;
  static constexpr float kHandCycleSeconds = 1.6f;
  // Rest between two cards, so they do not follow each other without a breath.
  static constexpr float kGapSeconds = 2;

  struct Lesson {
    const char* id;
    const char* text;  // empty: the fingertip only
  };
  // Every lesson, in the order they are queued when several matter at once.
  static const std::vector<Lesson>& Lessons();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Closes the card (and the hand) shown and drops the lessons waiting behind it; those come back
  // when they next matter.
  void ClickBtnSkip();
  // The lesson on show ("" when none) and whether the hand moves.
  const std::string& Shown() const { return shown; }
  bool IsHandShown() const;
  bool IsCardShown() const;
  // The hand's and the card's views; null before the first match or without the view.
  const engine::Transform* HandView() const;
  const engine::Transform* CardView() const;

 private:
  struct ScreenBox {
    engine::Vec2 min, max;
  };
  struct HandPose {
    float along = 0;  // from the first building (0) to the target (1)
    float scale = 1, alpha = 1;
    float ripple = 0, rippleAlpha = 0;
  };
  // The hand's pose at a point of its cycle (0 to 1): down, drag, lift.
  static HandPose HandPoseAt(float phase);
  // The card in canvas units: its width, per line of text, and the space for "Tap to close" and the rims.
  static constexpr float kCardWidth = 960;
  static constexpr float kCardLineHeight = 46;
  static constexpr float kCardFooter = 40;
  static constexpr float kCardPadding = 16;
  // The narrower card's share of the full width.
  static constexpr float kNarrowCard = 0.72f;
  // Places tried for the card along each side of the screen.
  static constexpr int kPlaceSteps = 24;

  void ListenToMatch(bool listen);
  void OnPlayStarted();
  void OnMatchOver();
  void OnGameEvent(const GameEvent& event);
  void Queue(const std::string& id);
  void ShowNext();
  void Hide();
  void MarkSeen(const std::string& id);
  void MoveHand();
  // Sizes the card to its text and puts it where it hides the least of the buildings and the other
  // windows' panels and buttons.
  void FitCard(const std::string& text);
  void PlaceCard(engine::RectTransform& cardRect);
  static ScreenBox BoxOf(const engine::RectTransform& rect);
  static ScreenBox DrawnBox(const Building& building, const engine::Camera& camera);
  struct Obstacles {
    std::vector<ScreenBox> buildings, panels, buttons;
  };
  struct Spot {
    engine::Vec2 centre{0};
    float buttons = 0, buildings = 0, panels = 0;  // square pixels of each hidden
    float distance = 0;                             // from the screen's middle
    // Hides fewer buttons, or as many and fewer buildings, or as many of both and fewer panels.
    bool HidesLess(const Spot& other) const;
    // Hides less, or as much and nearer the middle.
    bool Better(const Spot& other) const;
  };
  // The centre (screen pixels) for a box of the given size clear of what is around, or hiding the least.
  static Spot ClearSpot(engine::Vec2 size, engine::Vec2 screen, const Obstacles& around);
  const Level* PlayedLevel() const;
  // Makes the view from its template the first time a match needs it; false when it cannot.
  bool HasView();

  engine::Ref<engine::SceneObject> viewRoot;
  engine::Ref<engine::Transform> hand;
  engine::Ref<engine::Transform> card;
  engine::Ref<engine::Text> cardText;
  std::string folder;
  std::set<std::string> seen;
  std::vector<std::string> pending;
  std::string shown;
  float shownFor = 0;
  float restFor = 0;
  int playerWaysLaid = 0;
  int levelNum = 0;
  bool inMatch = false;
  bool listening = false;
  bool storeBroken = false;
  bool usable = false;
  bool viewTried = false;
};

}  // namespace game
