#pragma once

namespace engine::web {

// What the browser build asks of the page (web/page.js and the browser's own interfaces).

// The folder the page mounts on IndexedDB before the game starts.
inline constexpr const char* kPersistentFolder = "/data";

// Carries the persistent folder over to IndexedDB (asynchronously; the browser finishes it even when
// the page is being hidden). Does nothing when the page found no IndexedDB.
void FlushSaves();

// The page's safe-area insets (env(safe-area-inset-*)) in CSS pixels.
struct Insets {
  float top = 0, right = 0, bottom = 0, left = 0;
};
Insets SafeAreaInsets();

// Calls back when the page is left (pagehide): on phones the last moment the game may get.
void OnPageHide(void (*callback)(void* data), void* data);

// One pulse of the browser's vibration interface, where there is one.
void Vibrate(int milliseconds);

}  // namespace engine::web
