/*
 * Bridges C++ to the page through small JavaScript bodies that the engine::web functions wrap.
 * Flushing and vibration do nothing where the page or browser lacks the hook. The pagehide
 * listener, kept on Module, is the only state held here between calls.
 */
#include "engine/platform/web/WebPage.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(void, wb_flush_saves, (), {
  if (Module.wbFlushSaves) Module.wbFlushSaves();
});

// "47px" parses to 47; an unset property parses to NaN and gives 0. Sides count clockwise from the
// top, matching the field order of Insets.
EM_JS(float, wb_safe_inset, (int side), {
  var names = ['--wb-safe-top', '--wb-safe-right', '--wb-safe-bottom', '--wb-safe-left'];
  var value = parseFloat(getComputedStyle(document.documentElement).getPropertyValue(names[side]));
  return isFinite(value) && value > 0 ? value : 0;
});

// Removal needs the very function object that was added, hence the stored closure.
EM_JS(void, wb_on_pagehide, (void* callback, void* data), {
  if (Module.wbPageHide) window.removeEventListener('pagehide', Module.wbPageHide);
  Module.wbPageHide = callback ? function() { wasmTable.get(callback)(data); } : null;
  if (Module.wbPageHide) window.addEventListener('pagehide', Module.wbPageHide);
});

EM_JS(char*, wb_unmasked_renderer, (), {
  try {
    var gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return 0;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
    // Gives the probe's context back at once, since browsers limit how many may live.
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return stringToNewUTF8(name);
  } catch (e) {
    return 0;
  }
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

std::string UnmaskedRenderer() {
  char* name = wb_unmasked_renderer();
  if (!name) return {};
  std::string out(name);
  // stringToNewUTF8 allocated the name with malloc, so it is freed here once copied.
  std::free(name);
  return out;
}

void Vibrate(int milliseconds) { wb_vibrate(milliseconds); }

}  // namespace engine::web
