/*
 * Turns PNG bytes into RGBA8 textures and back. Decoding runs as a chain of checks, each cheaper
 * than the step it guards: signature, file size, chunk bounds, the size stated in the header, and
 * only then the full decode by stb_image. Encoding builds the file by hand around zlib, one chunk
 * after another. LoadTextureAsset and WritePng connect the two directions to the resource store
 * and the disk, and are where failures get logged; DecodePng only hands its reason back.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>
#include <zlib.h>

#include <cstring>

#include "engine/assets/ResourceStore.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace engine {

// A buffer that does not match the size gives an empty 0 x 0 texture instead of one whose PixelAt
// reads out of bounds: 2 x 2 needs exactly 16 bytes. The check looks at pixels because rgba has
// already been moved from.
Texture::Texture(int w, int h, std::vector<uint8_t> rgba) : width(w), height(h), pixels(std::move(rgba)) {
  if (w < 0 || h < 0 || pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    width = height = 0;
    pixels.clear();
  }
}

namespace {

// Larger files are refused before decoding; the biggest texture the game ships is far below.
constexpr size_t kMaxPngBytes = 64u << 20;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores integers with the high byte first: 260 goes out as 0, 0, 1, 4. GetU32 is the inverse.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The decoder sizes its buffers by what chunk headers claim; every chunk must lie inside the file.
bool ChunksFit(const std::vector<uint8_t>& bytes, std::string& error) {
  // Starts past the 8 signature bytes, which the caller has already matched. A chunk costs 12
  // bytes besides its data: length, type and checksum, 4 each. Checksums are not compared here.
  for (size_t pos = 8;;) {
    if (pos + 12 > bytes.size()) {
      error = "truncated PNG data";
      return false;
    }
    const uint32_t length = GetU32(&bytes[pos]);
    const std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    // The test above guarantees 12 bytes from pos on, so this subtraction cannot wrap below zero.
    if (length > bytes.size() - pos - 12) {
      error = "truncated PNG chunk " + type;
      return false;
    }
    if (type == "IEND") return true;
    pos += 12 + length;
  }
}

// The checksum covers the type and the data but not the length, hence start is taken after the
// length is written.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Texture& image) {
  const int w = image.Width(), h = image.Height();
  std::vector<uint8_t> raw;
  // One extra byte per row for its filter type: 2 x 3 pixels take 3 * (8 + 1) = 27 bytes.
  raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 4 + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter: screenshots compress well enough and this stays simple
    const uint8_t* row = image.Pixels().data() + static_cast<size_t>(y) * w * 4;
    raw.insert(raw.end(), row, row + static_cast<size_t>(w) * 4);
  }
  // packedSize goes in as the worst-case capacity and comes back as the bytes really used, to
  // which the buffer is then cut.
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
  if (bytes.size() > kMaxPngBytes) {
    error = "PNG file larger than " + std::to_string(kMaxPngBytes) + " bytes";
    return std::nullopt;
  }
  if (!ChunksFit(bytes, error)) return std::nullopt;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  // Fits an int because of the size limit above.
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The header first, so that no size a file claims is allocated before it is checked.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    error = std::string("damaged PNG data (") + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    error = "PNG size missing or larger than " + std::to_string(kMaxTextureSide) + " x " +
            std::to_string(kMaxTextureSide);
    return std::nullopt;
  }
  // The 4 asks for RGBA whatever the file holds; channels still reports the file's own count, so
  // the size below must use 4.
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                   stbi_image_free);
  if (!decoded) {
    error = std::string("damaged PNG image data (") + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  return Texture(width, height, std::vector<uint8_t>(decoded.get(), decoded.get() + size));
}

bool WritePng(const Texture& image, const std::string& file) {
  const auto bytes = EncodePng(image);
  std::string error;
  // The length is passed explicitly, since PNG data contains zero bytes.
  if (WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error))
    return true;
  Log::Error(file + ": cannot write the image (" + error + ")");
  return false;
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
