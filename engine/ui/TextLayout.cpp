/*
 * Turns a text into glyph positions in two passes over its lines: the first measures widths to
 * settle the scale, the second places the glyphs by alignment. Both passes ask advance for the
 * same code points, so it has to answer alike both times or aligned lines drift. A fontPixels of
 * zero or less yields scale 0 and no glyphs.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <utility>

#include "engine/ui/Graphic.h"

namespace engine {

uint32_t NextCodepoint(const std::string& s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The mask drops the length bits: C3 A9 starts as 3, then (3 << 6) | 0x29 makes 0xE9.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so a sequence cut short by a newline cannot run into the
    // next line.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

TextLayout LayOutText(const Text& text, Vec2 size, float fontPixels, float lineSkip,
                      const std::function<float(uint32_t)>& advance) {
  TextLayout laid;
  const std::string& s = text.GetText();
  if (fontPixels <= 0) return laid;
  std::vector<std::pair<size_t, size_t>> lines;
  for (size_t start = 0;;) {
    const size_t end = s.find('\n', start);
    lines.emplace_back(start, end == std::string::npos ? s.size() : end);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Line widths in font pixels.
  std::vector<float> widths;
  float widest = 0;
  for (const auto& [from, to] : lines) {
    float w = 0;
    for (size_t i = from; i < to;) w += advance(NextCodepoint(s, i));
    widths.push_back(w);
    widest = std::max(widest, w);
  }
  float k = static_cast<float>(text.FontSize()) / fontPixels;
  const float outline = text.OutlineColor().w > 0 ? std::max(0.0f, text.OutlineWidth()) : 0.0f;
  // At k = 0.5 a widest line of 300 with an outline of 2 needs 154; in a width of 104, k becomes
  // 100 / 300.
  if (text.ShrinkToFit() && widest > 0 && widest * k + 2 * outline > size.x)
    k = std::max(0.0f, size.x - 2 * outline) / widest;
  laid.scale = k;

  const float lineHeight = lineSkip * k;
  const int a = static_cast<int>(text.Alignment());
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  float top = size.y;
  // Height 100 and a block of 40 put the top at 70, leaving 30 above and below.
  if (row == 1) top = (size.y + blockHeight) * 0.5f;
  if (row == 2) top = blockHeight;
  for (size_t l = 0; l < lines.size(); ++l) {
    const float width = widths[l] * k;
    float x = 0;
    if (column == 1) x = (size.x - width) * 0.5f;
    if (column == 2) x = size.x - width;
    const float lineTop = top - lineHeight * static_cast<float>(l);
    for (size_t i = lines[l].first; i < lines[l].second;) {
      const uint32_t cp = NextCodepoint(s, i);
      laid.glyphs.push_back({cp, x, lineTop});
      x += advance(cp) * k;
    }
  }
  return laid;
}

}  // namespace engine
