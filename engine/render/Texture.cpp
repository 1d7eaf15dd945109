#include "engine/render/Texture.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace engine {

Texture::Texture(int w, int h, std::vector<uint8_t> rgba) : width(w), height(h), pixels(std::move(rgba)) {
  if (w < 0 || h < 0 || pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    width = height = 0;
    pixels.clear();
  }
}

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Texture& image) {
  const int w = image.Width(), h = image.Height();
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 4 + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter: screenshots compress well enough and this stays simple
    const uint8_t* row = image.Pixels().data() + static_cast<size_t>(y) * w * 4;
    raw.insert(raw.end(), row, row + static_cast<size_t>(w) * 4);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
  packed.resize(packedSize);

  std::vector<uint8_t> out(kSignature, kSignature + 8);
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(w));
  PutU32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

std::optional<Texture> DecodePng(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    error = "not a PNG file";
    return std::nullopt;
  }
  uint32_t width = 0, height = 0;
  int depth = 0, colorType = -1, interlace = 0;
  std::vector<uint8_t> packed, palette, paletteAlpha;
  size_t pos = 8;
  bool ended = false;
  while (!ended) {
    if (pos + 12 > bytes.size()) {
      error = "truncated PNG data";
      return std::nullopt;
    }
    const uint32_t length = GetU32(&bytes[pos]);
    const std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    if (length > bytes.size() - pos - 12) {
      error = "truncated PNG chunk " + type;
      return std::nullopt;
    }
    const uint8_t* data = &bytes[pos + 8];
    if (type == "IHDR" && length >= 13) {
      width = GetU32(data);
      height = GetU32(data + 4);
      depth = data[8];
      colorType = data[9];
      interlace = data[12];
    } else if (type == "PLTE") {
      palette.assign(data, data + length);
    } else if (type == "tRNS") {
      paletteAlpha.assign(data, data + length);
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    pos += 12 + length;
  }
  static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  if (width == 0 || height == 0 || width > 4096 || height > 4096) {
    error = "PNG size missing or larger than 4096 x 4096";
    return std::nullopt;
  }
  if (depth != 8 || colorType < 0 || colorType > 6 || kChannels[colorType] == 0 || interlace != 0) {
    error = "only 8-bit, non-interlaced grey, RGB, palette or RGBA PNGs are read";
    return std::nullopt;
  }
  const size_t channels = static_cast<size_t>(kChannels[colorType]);
  const size_t stride = width * channels;
  std::vector<uint8_t> raw(height * (stride + 1));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawSize != raw.size()) {
    error = "damaged PNG image data";
    return std::nullopt;
  }
  std::vector<uint8_t> rows(height * stride);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* src = &raw[y * (stride + 1) + 1];
    uint8_t* dst = &rows[y * stride];
    const uint8_t* up = y > 0 ? &rows[(y - 1) * stride] : nullptr;
    for (size_t x = 0; x < stride; ++x) {
      const int a = x >= channels ? dst[x - channels] : 0;
      const int b = up ? up[x] : 0;
      const int c = (up && x >= channels) ? up[x - channels] : 0;
      int v = src[x];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: v += Paeth(a, b, c); break;
        default: error = "unknown PNG row filter"; return std::nullopt;
      }
      dst[x] = static_cast<uint8_t>(v);
    }
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint8_t* s = &rows[i * channels];
    uint8_t* d = &rgba[i * 4];
    switch (colorType) {
      case 0: d[0] = d[1] = d[2] = s[0]; d[3] = 255; break;
      case 2: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; break;
      case 3: {
        const size_t index = s[0];
        if (index * 3 + 2 >= palette.size()) {
          error = "PNG palette index out of range";
          return std::nullopt;
        }
        d[0] = palette[index * 3]; d[1] = palette[index * 3 + 1]; d[2] = palette[index * 3 + 2];
        d[3] = index < paletteAlpha.size() ? paletteAlpha[index] : 255;
        break;
      }
      case 4: d[0] = d[1] = d[2] = s[0]; d[3] = s[1]; break;
      default: std::memcpy(d, s, 4); break;
    }
  }
  return Texture(static_cast<int>(width), static_cast<int>(height), std::move(rgba));
}

bool WritePng(const Texture& image, const std::string& file) {
  const auto bytes = EncodePng(image);
  const std::string temp = file + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    Log::Error(file + ": cannot write the image");
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (written && closed) std::filesystem::rename(temp, file, ec);
  if (!written || !closed || ec) {
    std::filesystem::remove(temp, ec);
    Log::Error(file + ": cannot write the image");
    return false;
  }
  return true;
}

std::shared_ptr<const Texture> LoadTextureAsset(ResourceStore& store, const std::string& path) {
  const auto file = store.FileFor(path, ".png");
  if (!file) return nullptr;
  const auto text = store.ReadFile(*file);  // reports why it could not
  if (!text) return nullptr;
  std::string error;
  auto image = DecodePng(std::vector<uint8_t>(text->begin(), text->end()), error);
  if (!image) {
    Log::Error(path + ".png: " + error);
    return nullptr;
  }
  return std::make_shared<const Texture>(std::move(*image));
}

}  // namespace engine
