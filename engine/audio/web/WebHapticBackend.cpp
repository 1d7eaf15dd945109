#include "engine/audio/web/WebHapticBackend.h"

#include "engine/platform/web/WebPage.h"

namespace engine::web {

// The interface has no strength: a pulse is only its length.
void WebHapticBackend::Pulse(HapticKind kind) { Vibrate(PulseFor(kind).milliseconds); }

}  // namespace engine::web
