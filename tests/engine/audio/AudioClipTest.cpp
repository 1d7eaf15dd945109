/*
 * Feeds WAV and Ogg bytes to the decoders and checks the 16-bit samples that come out, or the
 * reason given for a refusal. Most input is built in memory by the helpers of wavtest, while the
 * Ogg tests start from a generated file and damage copies of it. The store tests then load clips
 * by resource path, which needs RegisterAudioKinds on the store first, and check that results are
 * shared and faults told once. A last test covers the reporter that logs each missing path a
 * single time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/WavBytes.h"

namespace {

namespace fs = std::filesystem;
using namespace wavtest;

// The bytes of a whole file with what must come out of them. Samples are interleaved, so a stereo
// row holds left and right in turn.
struct DecodeCase {
  const char* label;
  std::string bytes;
  int rate;
  int channels;
  std::vector<int16_t> samples;
};

TEST(AudioClip, DecodesEverySupportedSampleFormat) {
  // Lengths are given because the bytes contain zeros, at which a plain literal would end. 8-bit
  // samples are unsigned around 0x80: 0x00 gives -32768, 0x80 gives 0 and 0xff gives 127 * 256 =
  // 32512.
  std::string pcm8("\x00\x80\xff", 3);
  // Little-endian, and the top 16 bits are kept: 00 00 80 is 0x800000 and gives -32768, ff ff 7f
  // gives 32767, and 00 34 12 gives 0x1234.
  std::string pcm24 = std::string("\x00\x00\x80", 3) + std::string("\xff\xff\x7f", 3) + std::string("\x00\x34\x12", 3);
  // The low half is cut off, not rounded: 0x1234ffff gives 0x1234, where rounding would give
  // 0x1235.
  std::string pcm32 = std::string("\x00\x00\x00\x80", 4) + std::string("\xff\xff\x34\x12", 4);
  // Floats are scaled by 32767 and rounded, so 0.5 gives 16384 and -1 gives -32767, not -32768; 2
  // is clamped to 32767. In the last row three samples make one stereo frame and a half, so 9 is
  // dropped.
  const std::vector<DecodeCase> cases = {
      {"pcm16 mono", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Pcm16({0, 1000, -1000, 32767}))), 22050, 1,
       {0, 1000, -1000, 32767}},
      {"pcm16 stereo", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", Pcm16({1, 2, 3, 4}))), 44100, 2, {1, 2, 3, 4}},
      {"pcm8", Riff(Fmt(1, 1, 8000, 8) + Chunk("data", pcm8)), 8000, 1, {-32768, 0, 32512}},
      {"pcm24", Riff(Fmt(1, 1, 48000, 24) + Chunk("data", pcm24)), 48000, 1, {-32768, 32767, 0x1234}},
      {"pcm32", Riff(Fmt(1, 2, 48000, 32) + Chunk("data", pcm32)), 48000, 2, {-32768, 0x1234}},
      {"float32 clamps", Riff(Fmt(3, 1, 44100, 32) + Chunk("data", Float32({0.5f, -1.0f, 2.0f}))), 44100, 1,
       {16384, -32767, 32767}},
      {"extensible pcm16", Riff(Fmt(1, 2, 22050, 16, true) + Chunk("data", Pcm16({7, -7}))), 22050, 2, {7, -7}},
      // Unknown chunks (odd-sized, so padded) are skipped; a trailing partial frame is dropped.
      {"skips chunks", Riff(Chunk("LIST", "abc") + Fmt(1, 2, 22050, 16) + Chunk("data", Pcm16({5, 6, 9}))), 22050, 2,
       {5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    auto clip = engine::DecodeWav(c.bytes, "Clip", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), "Clip");
    EXPECT_EQ(clip->SampleRate(), c.rate);
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Samples(), c.samples);
  }
}

TEST(AudioClip, RejectsBrokenFilesWithAReason) {
  std::string truncated = Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Pcm16({1, 2, 3, 4})));
  // The data chunk still claims 8 bytes, but only 5 are left.
  truncated.resize(truncated.size() - 3);
  std::string badAlign = Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Pcm16({1})));
  // Counts 12 bytes of RIFF header, 8 of chunk header and 12 into the fmt body, where the block
  // align is stored. One 16-bit channel needs 2.
  badAlign[12 + 8 + 12] = 4;  // block align of a mono 16-bit file claimed as 4
  // Pairs of file bytes and a fragment of the expected reason. In the row built with substr, the
  // first 16 bytes end after the name "LIST", and the size put behind them is 0x7ffffff0, nearly 2
  // GB.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "not a RIFF/WAVE"},
      {std::string("RIFF\x04\x00\x00\x00WAVX", 12), "not a RIFF/WAVE"},
      // Refused before SDL would allocate what the header claims.
      {truncated, "chunk \"data\" runs past the end"},
      {Riff(Chunk("LIST", "x")).substr(0, 16) + std::string("\xf0\xff\xff\x7f", 4), "chunk \"LIST\" runs past the end"},
      {Riff(Chunk("data", Pcm16({1}))), "Missing fmt chunk"},
      {Riff(Fmt(1, 1, 22050, 16)), "Missing data chunk"},
      {Riff(Chunk("LIST", "x")), "Missing fmt chunk"},
      {Riff(Fmt(2, 1, 22050, 4) + Chunk("data", "ab")), "block alignment"},
      {Riff(Fmt(1, 0, 22050, 16) + Chunk("data", "ab")), "number of channels"},
      {badAlign, "block alignment"},
      // Beyond what the mixer is asked to play, though the file itself is sound.
      {Riff(Fmt(1, 9, 22050, 16) + Chunk("data", Pcm16(std::vector<int16_t>(9)))), "unsupported format (9 channels"},
      {Riff(Fmt(1, 1, 500, 16) + Chunk("data", Pcm16({1}))), "unsupported format (1 channels, 500 Hz"},
  };
  for (const auto& [bytes, reason] : cases) {
    SCOPED_TRACE(reason);
    std::string error;
    EXPECT_FALSE(engine::DecodeWav(bytes, "X", error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// A real stream from the build (the synthesised click, through oggenc), and what is left of it when
// a file is cut, spoilt or not Ogg at all.
std::string GeneratedOgg(const char* name) {
  // Opened as binary to keep the bytes as they are. A file that cannot be opened yields an empty
  // string, which is why callers check the size before they use it.
  std::ifstream in(fs::path(WB_GENERATED_ASSETS_DIR) / "ResAudios" / (std::string(name) + ".ogg"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AudioClip, DecodesOggVorbis) {
  const std::string bytes = GeneratedOgg("ButtonClick");
  ASSERT_GT(bytes.size(), 200u);
  std::string error;
  auto clip = engine::DecodeOgg(bytes, "ButtonClick", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->Name(), "ButtonClick");
  EXPECT_EQ(clip->Channels(), 1);
  // Either rate is accepted, as the test does not fix which one the generated file has.
  EXPECT_TRUE(clip->SampleRate() == 22050 || clip->SampleRate() == 44100);
  EXPECT_GT(clip->Frames(), 100u);
}

TEST(AudioClip, BrokenOggFilesAreRefusedWithTheReason) {
  const std::string good = GeneratedOgg("ButtonClick");
  ASSERT_GT(good.size(), 200u);
  std::string spoilt = good;
  // An Ogg page header takes 27 bytes and this page's segment table one more, so the first packet
  // starts at byte 28.
  for (size_t i = 28; i < 100 && i < spoilt.size(); ++i) spoilt[i] = static_cast<char>(spoilt[i] ^ 0x5a);  // the identification header
  // A comment header that claims a billion comments (the decoder would write past its memory).
  std::string counted = good;
  // The search starts at the second "OggS", from offset 4 to pass over the first, since the
  // comment packet follows on a later page.
  const size_t comments = counted.find("\x03vorbis", counted.find("OggS", 4));
  ASSERT_NE(comments, std::string::npos);
  // After the 7 bytes of the packet's signature comes the vendor text's length, little-endian. The
  // two low bytes are enough for a vendor text shorter than 65536 bytes.
  const size_t vendor = static_cast<unsigned char>(counted[comments + 7]) | static_cast<unsigned char>(counted[comments + 8]) << 8;
  // The comment count follows the vendor text: 7 + 4 + vendor bytes into the packet. Four bytes
  // replace four, so nothing after them moves; the new count is 0x3fffffff.
  counted.replace(comments + 11 + vendor, 4, "\xff\xff\xff\x3f");
  std::string longComment = good;
  // Overwrites the count and the length of the first comment. The explicit size 8 is needed for
  // the zeros inside the literal.
  longComment.replace(comments + 11 + vendor, 8, std::string("\x01\0\0\0\xff\xff\xff\x7f", 8));  // one comment, 2 GB long
  // The cut at 58 keeps exactly the first page, 28 bytes of header and 30 of packet. The last row
  // is 4 bytes longer than 64 MiB and begins like an Ogg file, so that its size is what it is
  // refused for.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not an Ogg file"},
      {"a WAV", "RIFF....WAVEfmt ", "not an Ogg file"},
      {"the capture pattern only", "OggS", "damaged"},
      {"cut after its first page", good.substr(0, 58), "damaged"},
      {"a spoilt header", spoilt, "damaged"},
      {"a billion comments", counted, "comment header"},
      {"a comment longer than its packet", longComment, "comment header"},
      {"larger than a sound may be", "OggS" + std::string(64u << 20, '\0'), "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(engine::DecodeOgg(c.bytes, "X", error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(AudioClip, NameIsTheLastPathSegment) {
  EXPECT_EQ(engine::ClipNameOf("ResAudios/ButtonClick"), "ButtonClick");
  EXPECT_EQ(engine::ClipNameOf("Deep/Folder/WarriorDeath2"), "WarriorDeath2");
  EXPECT_EQ(engine::ClipNameOf("Bare"), "Bare");
  // Nothing after the last slash means an empty name, not the folder's.
  EXPECT_EQ(engine::ClipNameOf("ResAudios/"), "");
}

class AudioClipStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs side by side out of each other's folder.
    root = fs::temp_directory_path() / ("wb_clips_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "ResAudios");
    std::ofstream(root / "ResAudios/Beep.wav", std::ios::binary) << Tone16(22050, 0.25);
    // Passes the RIFF/WAVE check but holds no chunks, so it fails later, for the missing fmt
    // chunk.
    std::ofstream(root / "ResAudios/Broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    store = std::make_unique<engine::ResourceStore>(root.string(), registry);
    // Has to come before the first Load of an AudioClip, as the store is told here how to handle
    // that kind.
    engine::RegisterAudioKinds(*store);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceStore> store;
};

TEST_F(AudioClipStore, LoadsWavByResourcePathOnceAndKeepsItsName) {
  engine::LogCapture log;
  auto clip = store->Load<engine::AudioClip>("ResAudios/Beep");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), "Beep");
  // 22050 * 0.25 is 5512.5 and the half frame is lost. The length is then slightly below 0.25 s,
  // hence the tolerance.
  EXPECT_EQ(clip->Frames(), 5512u);
  EXPECT_NEAR(clip->Length(), 0.25, 1e-3);
  const long reads = store->FileReads();
  // The same pointer with no further file read: the clip is shared, not decoded again.
  EXPECT_EQ(store->Load<engine::AudioClip>("ResAudios/Beep"), clip);
  EXPECT_EQ(store->FileReads(), reads);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioClipStore, MissingClipsAreNoneAndSilentBrokenOnesAreReportedOnce) {
  engine::LogCapture log;
  EXPECT_FALSE(store->Load<engine::AudioClip>("ResAudios/Nothing"));
  EXPECT_FALSE(store->Load<engine::AudioClip>("ResAudios/"));  // the empty sound name
  EXPECT_TRUE(log.Lines().empty());

  // Loaded twice, yet one line is expected: the failure is remembered. The message names the file
  // with its extension, though the caller gave none.
  EXPECT_FALSE(store->Load<engine::AudioClip>("ResAudios/Broken"));
  EXPECT_FALSE(store->Load<engine::AudioClip>("ResAudios/Broken"));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("ResAudios/Broken.wav"));
  EXPECT_TRUE(log.Contains("Missing fmt chunk"));
}

TEST(MissingClipReporter, LogsEachPathOnce) {
  engine::LogCapture log;
  engine::MissingClipReporter reporter;
  EXPECT_TRUE(reporter.Report("ResAudios/Gone"));
  // Stands for a sound asked for on each frame; after the first report the answer is false and the
  // log does not grow.
  for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(reporter.Report("ResAudios/Gone"));
  EXPECT_TRUE(reporter.Report("ResAudios/Other"));
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_NE(log.Lines()[0].find("ResAudios/Gone"), std::string::npos);
  EXPECT_NE(log.Lines()[1].find("ResAudios/Other"), std::string::npos);
  EXPECT_TRUE(reporter.WasReported("ResAudios/Gone"));
  EXPECT_FALSE(reporter.WasReported("ResAudios/Never"));
}

}  // namespace
