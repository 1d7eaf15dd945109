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
class Template;
}

namespace game {

struct GameEvent;

// Teaches the first levels: an animated fingertip shows the first drag on level 1, then one short card
// per rule when it first matters. It listens to the game's events and watches the windows; nothing of
// the model calls it. What was shown is kept in the engine's preference store (never in the save), so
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

  // Closes the card (and the fingertip) shown and drops the lessons waiting behind it; those come back
  // when they next matter.
  void ClickBtnSkip();
  // The lesson on show ("" when none) and whether the fingertip moves.
  const std::string& Shown() const { return shown; }
  bool IsHandShown() const;
  bool IsCardShown() const;

 private:
  void OnGameEvent(const GameEvent& event);
  void OnMatchStart();
  void Queue(const std::string& id);
  void ShowNext();
  void Hide();
  void MarkSeen(const std::string& id);
  void MoveHand();
  // Makes the view from its template the first time a match needs it; false when it cannot.
  bool HasView();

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
  bool inMatch = false;
  bool storeBroken = false;
  bool usable = false;
  bool viewTried = false;
};

}  // namespace game
