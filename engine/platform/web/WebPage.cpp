/*
 * Joins the game to the browser page: JavaScript bodies declared through EM_JS do the work, and
 * the engine::web functions wrap them one to one.
 */
#include "engine/platform/web/WebPage.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, wb_flush_saves, (), {
  if (Module.wbFlushSaves) Module.wbFlushSaves();
});

// The names stand in the order of the members of Insets, which is filled by position. An unset
// property parses to NaN and reads as 0.
EM_JS(float, wb_safe_inset, (int side), {
  var names = ['--wb-safe-top', '--wb-safe-right', '--wb-safe-bottom', '--wb-safe-left'];
  var value = parseFloat(getComputedStyle(document.documentElement).getPropertyValue(names[side]));
  return isFinite(value) && value > 0 ? value : 0;
});

// The function pointer is an index into the WebAssembly table. The listener stays registered, so
// data must outlive it.
EM_JS(void, wb_on_pagehide, (void* callback, void* data), {
  window.addEventListener('pagehide', function() { wasmTable.get(callback)(data); });
});

EM_JS(void, wb_vibrate, (int milliseconds), {
  if (navigator.vibrate) navigator.vibrate(milliseconds);
});
// clang-format on

}  // namespace

namespace engine::web {

void FlushSaves() { wb_flush_saves(); }

Insets SafeAreaInsets() { return {wb_safe_inset(0), wb_safe_inset(1), wb_safe_inset(2), wb_safe_inset(3)}; }

void OnPageHide(void (*callback)(void* data), void* data) {
  wb_on_pagehide(reinterpret_cast<void*>(callback), data);
}

void Vibrate(int milliseconds) { wb_vibrate(milliseconds); }

}  // namespace engine::web
