/*
 * Guesses, before a window exists, whether drawing would be done in software. Environment
 * variables are consulted first and can only answer yes; on desktop Linux the X server's
 * extensions decide next.
 */
#include "engine/platform/sdl/DisplayProbe.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

// Xlib's macros (Bool, None, Status, ...) stay in this file.
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <X11/Xlib.h>
#define WB_PROBE_X11 1
#endif

namespace engine {

namespace {

// Unset, empty and exactly "0" count as off; any other text, even "false", counts as on.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

bool DisplayIsSoftwareOnly() {
  if (Set("LIBGL_ALWAYS_SOFTWARE")) return true;
  if (const char* gallium = std::getenv("GALLIUM_DRIVER"))
    if (std::strcmp(gallium, "llvmpipe") == 0 || std::strcmp(gallium, "softpipe") == 0) return true;
#ifdef WB_PROBE_X11
  // SDL's video must be started by now, as the driver name is null before that.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int opcode = 0, event = 0, error = 0;
  const bool gpu = XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
                   XQueryExtension(display, "DRI2", &opcode, &event, &error);
  XCloseDisplay(display);
  return !gpu;
#else
  return false;
#endif
}

}  // namespace engine
