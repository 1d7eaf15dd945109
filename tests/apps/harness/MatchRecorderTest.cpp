#include "apps/harness/MatchRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One recorded frame: the screen it ran on and how long it lasted (0: the game was paused).
struct RecordedFrame {
  int width, height;
  float length;
};

constexpr float kPlayed = game::MatchRecorder::kDefaultFrameTime;
constexpr int kTooWide = game::MatchRecorder::kMaxScreenSide + 1;

// The lines after the seed line that frames on these screens write, the pointer left alone.
std::string LinesAfterSeed(game::MatchRecorder& recorder, const std::vector<RecordedFrame>& frames) {
  for (const RecordedFrame& f : frames) {
    recorder.Screen(f.width, f.height);
    recorder.Frame(f.length, engine::PointerState{});
  }
  const std::string& text = recorder.Text();
  return text.substr(text.find('\n') + 1);
}

// A recording from the first frame writes a screen when it changed, at the time of the frame that ran
// on it, after the paused frames that ran on the old one; a size no replay can take is left out.
TEST(MatchRecorder, WritesTheScreenWhenItChanges) {
  const std::string tick = "0.016666666666666666";  // after one frame at 1/60 s
  const struct {
    const char* what;
    std::vector<RecordedFrame> frames;
    std::string lines;
  } cases[] = {
      {"the boot screen throughout", {{540, 960, kPlayed}, {540, 960, kPlayed}}, ""},
      {"turned and back",
       {{540, 960, kPlayed}, {960, 540, kPlayed}, {960, 540, kPlayed}, {540, 960, kPlayed}},
       "{\"t\":" + tick + ",\"screen\":[960,540]}\n{\"t\":0.05,\"screen\":[540,960]}\n"},
      {"turned before the first frame", {{960, 540, kPlayed}}, "{\"t\":0.0,\"screen\":[960,540]}\n"},
      {"turned while paused",
       {{540, 960, kPlayed}, {540, 960, 0}, {540, 960, 0}, {960, 540, 0}, {960, 540, kPlayed}},
       "{\"t\":" + tick + ",\"paused\":2}\n{\"t\":" + tick + ",\"screen\":[960,540]}\n{\"t\":" + tick + ",\"paused\":1}\n"},
      {"minimised, then restored",
       {{540, 960, kPlayed}, {0, 0, 0}, {540, 960, 0}, {540, 960, kPlayed}},
       "{\"t\":" + tick + ",\"paused\":2}\n"},
      {"minimised, then restored turned",
       {{540, 960, kPlayed}, {0, 0, 0}, {960, 540, kPlayed}},
       "{\"t\":" + tick + ",\"paused\":1}\n{\"t\":" + tick + ",\"screen\":[960,540]}\n"},
      {"a side too large", {{540, 960, kPlayed}, {kTooWide, 960, kPlayed}, {540, kTooWide, kPlayed}}, ""},
  };
  for (const auto& c : cases) {
    game::MatchRecorder recorder(7, {.savedLevel = 2, .screenWidth = 540, .screenHeight = 960});
    EXPECT_EQ(LinesAfterSeed(recorder, c.frames), c.lines) << c.what;
  }
}

// A game that began on a size no replay can take names the nearest one it can on its seed line, and
// its first real size as a change.
TEST(MatchRecorder, BootSizeOutsideTheLimitsIsWrittenWithinThem) {
  const struct {
    int width, height;
    std::string seedScreen;
  } cases[] = {
      {0, 0, "[1,1]"},
      {540, kTooWide, "[540," + std::to_string(game::MatchRecorder::kMaxScreenSide) + "]"},
      {-5, 960, "[1,960]"},
  };
  for (const auto& c : cases) {
    game::MatchRecorder recorder(7, {.savedLevel = 2, .screenWidth = c.width, .screenHeight = c.height});
    EXPECT_EQ(recorder.Text().substr(0, recorder.Text().find('\n')),
              "{\"seed\":7,\"boot\":{\"level\":2,\"screen\":" + c.seedScreen + "}}")
        << c.width << " x " << c.height;
    // Paused while minimised, then shown.
    EXPECT_EQ(LinesAfterSeed(recorder, {{0, 0, 0}, {540, 960, kPlayed}}),
              "{\"t\":0.0,\"paused\":1}\n{\"t\":0.0,\"screen\":[540,960]}\n")
        << c.width << " x " << c.height;
  }
}

// A recording from the start press runs on the tool's fixed screen and names none.
TEST(MatchRecorder, FromTheStartPressWritesNoScreen) {
  game::MatchRecorder recorder(7);
  EXPECT_EQ(LinesAfterSeed(recorder, {{540, 960, kPlayed}, {960, 540, kPlayed}}), "");
}

}  // namespace
