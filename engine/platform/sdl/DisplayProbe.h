#pragma once

namespace engine {

// Whether the display can only be drawn to by a software rasteriser, as far as can be told before any
// window exists: an X server offering no direct GPU access (neither DRI3 nor DRI2: Xvfb, say), or Mesa
// told to rasterise in software. False when it cannot tell; the renderer's name settles it later. Asked
// first because a window's multisampling cannot change once it is made.
bool DisplayIsSoftwareOnly();

}  // namespace engine
