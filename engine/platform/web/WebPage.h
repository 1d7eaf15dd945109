#pragma once
#include <string>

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

// Calls back when the page is left (pagehide): on phones the last moment the game may get. One
// listener at a time: a new one replaces the last, and a null callback removes it (the owner of data
// removes it before it goes).
void OnPageHide(void (*callback)(void* data), void* data);

// The GPU or rasteriser the browser's WebGL runs on, unmasked where the browser tells it (a software
// one reads "SwiftShader" or "llvmpipe" there; the masked name is only "WebKit WebGL"). Asked of a
// context of its own, so it can be known before the game's canvas gets its context. Empty when unknown.
std::string UnmaskedRenderer();

// One pulse of the browser's vibration interface, where there is one.
void Vibrate(int milliseconds);

}  // namespace engine::web
