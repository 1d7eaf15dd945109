#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ResourceStore;

// The largest width or height of an image the game reads (what phones can upload as one texture).
inline constexpr int kMaxTextureSide = 4096;

// An RGBA8 image in memory, rows from the top. The GL backend uploads it; tools and screenshots
// write it out as PNG.
class Texture {
 public:
  Texture() = default;
  Texture(int width, int height, std::vector<uint8_t> rgba);

  int Width() const { return width; }
  int Height() const { return height; }
  const std::vector<uint8_t>& Pixels() const { return pixels; }
  // Pixel (x, y) from the top-left, as r, g, b, a.
  const uint8_t* PixelAt(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  bool Repeat() const { return repeat; }
  void SetRepeat(bool value) { repeat = value; }

 private:
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  bool repeat = true;
};

// PNG encoding of an RGBA8 image (8-bit, no interlace).
std::vector<uint8_t> EncodePng(const Texture& image);
// Decodes any PNG (grey, grey+alpha, RGB, RGBA or palette; 8 or 16 bits; interlaced or not) to RGBA8;
// none (with the reason in error) for anything else, for damaged data or beyond kMaxTextureSide.
std::optional<Texture> DecodePng(const std::vector<uint8_t>& bytes, std::string& error);
// Writes the file atomically (temporary file, then rename). False after logging the reason.
bool WritePng(const Texture& image, const std::string& file);

// The Texture asset kind: "<path>.png" in the resource store; none (with an error naming the file) when
// the file is not a readable PNG.
std::shared_ptr<const Texture> LoadTextureAsset(ResourceStore& store, const std::string& path);

}  // namespace engine
