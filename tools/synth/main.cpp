// wb_synth RECIPES OUT_DIR: renders every sound of the recipe file to OUT_DIR/<name>.wav.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Synth.h"
#include "Wav.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wb_synth RECIPES.json OUT_DIR\n");
    // Status 2 means wrong usage; failures while running return 1.
    return 2;
  }
  const std::string recipesFile = argv[1], outDir = argv[2];
  std::ifstream in(recipesFile);
  if (!in) {
    std::fprintf(stderr, "wb_synth: cannot read %s\n", recipesFile.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false argument turns exceptions off, so bad syntax yields a discarded value to test for.
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded()) {
    std::fprintf(stderr, "wb_synth: %s: not valid JSON\n", recipesFile.c_str());
    return 1;
  }
  std::string error;
  const auto recipes = synth::ParseRecipes(json, error);
  if (!recipes) {
    std::fprintf(stderr, "wb_synth: %s: %s\n", recipesFile.c_str(), error.c_str());
    return 1;
  }
  // Passing ec keeps a filesystem error from throwing; a directory that cannot be used shows up as
  // a failed write in the loop.
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  for (const synth::Sound& sound : recipes->sounds) {
    const auto samples = synth::Render(sound, recipes->sampleRate);
    const std::string file = outDir + "/" + sound.name + ".wav";
    if (!synth::WriteWav16(file, samples, recipes->sampleRate)) {
      std::fprintf(stderr, "wb_synth: cannot write %s\n", file.c_str());
      // The first failure ends the run; clips written earlier stay in place.
      return 1;
    }
    // One sample per frame, so count over rate is seconds: 33075 at 22050 prints 1.50. The cast
    // avoids integer division.
    std::printf("%-20s %6.2f s\n", sound.name.c_str(), static_cast<double>(samples.size()) / recipes->sampleRate);
  }
  return 0;
}
