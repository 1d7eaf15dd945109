#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Text;

// Next code point of UTF-8 text from byte i (moved past it); malformed bytes read as U+FFFD so bad
// text cannot overrun.
uint32_t NextCodepoint(const std::string& s, size_t& i);

// Where a text's glyphs go inside its widget, in the widget's own units from its bottom-left corner:
// each glyph at its pen position, its line's top, in the order of the text.
struct TextLayout {
  struct Glyph {
    uint32_t codepoint = 0;
    float x = 0;    // pen position
    float top = 0;  // top of the glyph's line
  };
  float scale = 0;  // widget units per font pixel
  std::vector<Glyph> glyphs;
};

// Lays text out in a widget of the given size by its alignment, from a font's metrics in font pixels
// (fontPixels: the size the metrics are at; advance: of one code point; lineSkip: between lines). A
// text that shrinks to fit is set smaller, never larger, until its widest line with the outline on
// both sides spans the widget's width.
TextLayout LayOutText(const Text& text, Vec2 size, float fontPixels, float lineSkip,
                      const std::function<float(uint32_t)>& advance);

}  // namespace engine
