#include "game/ui/WindowBase.h"

#include <charconv>

#include "engine/core/SceneObject.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameRoot.h"
#include "game/shell/PathDefine.h"

namespace game {

namespace {
// The resource-path table's ButClickMusic entry; to be read from PathDefine once the shell has it.
}  // namespace

void WindowBase::SetWindState(bool active, bool doShow) {
  if (GetSceneObject().ActiveSelf() == active) return;
  if (active) {
    OpenWind(doShow);
  } else {
    CloseWind(doShow);
  }
}

void WindowBase::OpenWind(bool doShow) {
  GetSceneObject().SetActive(true);
  if (doShow) OpenAni();
  UpdateWind();
}

void WindowBase::CloseWind(bool doShow) {
  if (!doShow) {
    FinishClose();
    return;
  }
  CloseAni([self = engine::Ref<WindowBase>(this)] {
    if (WindowBase* w = self.Get()) w->FinishClose();
  });
}

void WindowBase::FinishClose() {
  GetSceneObject().SetActive(false);
  // Emptied after the callbacks ran: one added by a callback is lost, so each runs at most once.
  WindCloseEvent.Invoke();
  WindCloseEvent.Clear();
}

void WindowBase::PlayUIClickAudio() { PlayUiAudio(PathDefine::ButClickMusic); }

void WindowBase::PlayUiAudio(const std::string& name) {
  if (GameRoot::AudioSvc) GameRoot::AudioSvc->PlayUiAudio(name);
}

ResSvc* WindowBase::resSvc() const { return GameRoot::ResSvc; }
AudioSvc* WindowBase::audioSvc() const { return GameRoot::AudioSvc; }
SaveSvc* WindowBase::saveSvc() const { return GameRoot::SaveSvc; }
WindMgr* WindowBase::windMgr() const { return GameRoot::WindMgr; }

void WindowBase::SetActive(engine::SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Transform>& transform, bool active) {
  if (auto* t = transform.Get()) t->GetSceneObject().SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Image>& image, bool active) {
  if (auto* i = image.Get()) i->GetSceneObject().SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Button>& button, bool active) {
  if (auto* b = button.Get()) b->GetSceneObject().SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Text>& text, bool active) {
  if (auto* t = text.Get()) t->GetSceneObject().SetActive(active);
}

void WindowBase::SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (auto* t = text.Get()) t->SetText(value);
}
void WindowBase::SetText(const engine::Ref<engine::Text>& text, int value) { SetText(text, std::to_string(value)); }
void WindowBase::SetText(const engine::Ref<engine::Text>& text, float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest form that reads back
  SetText(text, std::string(buffer, result.ptr));
}
void WindowBase::SetText(const engine::Ref<engine::Button>& button, const std::string& value) {
  if (auto* b = button.Get())
    if (auto* t = b->GetSceneObject().GetComponent<engine::Text>()) t->SetText(value);
}
void WindowBase::SetText(const engine::Ref<engine::InputField>& field, const std::string& value) {
  if (auto* f = field.Get()) f->SetText(value);
}

}  // namespace game
