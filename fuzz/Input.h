#pragma once
// Where a fuzz input lives while a reader takes it: the asset "FuzzInput/Input" (and its parts) in a
// store root of its own. Apart from the record and template rigs so that targets reading no JSON
// fields need not compile the field readers.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "engine/core/Log.h"

namespace fuzzing {

// A folder of this process's own, memory-backed where there is one (inputs are rewritten for every
// run and a disk would flush each), removed with its contents when the owner goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix) : path(Place(prefix)) {
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path path;

 private:
  static std::filesystem::path Place(std::string_view prefix) {
    std::error_code ec;
    const bool shm = std::filesystem::is_directory("/dev/shm", ec);
    return (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
           (std::string(prefix) + std::to_string(::getpid()));
  }
};

// The resource store root holding the input as the asset "FuzzInput/Input", rewritten for every input.
class InputRoot {
 public:
  InputRoot() { std::filesystem::create_directories(folder.path / "FuzzInput"); }

  std::string Write(std::string_view text) const {
    std::ofstream(folder.path / "FuzzInput" / "Input.json", std::ios::binary | std::ios::trunc) << text;
    return folder.path.string();
  }

  // Splits text at lines of "---" into the input and up to kParts - 1 more templates, "FuzzInput/Part1"
  // and on, so that inputs can include each other (chains, fans, cycles); parts not given are removed.
  static constexpr size_t kParts = 4;
  std::string WriteParts(std::string_view text) const {
    constexpr std::string_view kCut = "\n---\n";
    for (size_t i = 0; i < kParts; ++i) {
      const size_t cut = i + 1 < kParts ? text.find(kCut) : std::string_view::npos;
      const std::filesystem::path file = folder.path / "FuzzInput" / (i == 0 ? std::string("Input.json") : "Part" + std::to_string(i) + ".json");
      if (text.empty() && i > 0) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        continue;
      }
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text.substr(0, cut);
      text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + kCut.size());
    }
    return folder.path.string();
  }

 private:
  const ScratchFolder folder{"wb_fuzz_input_"};
};

inline const InputRoot& TheInputRoot() {
  static const InputRoot root;
  return root;
}

// Leaves text as the input asset; the root folder to put first in a store's roots.
inline std::string WriteInput(std::string_view text) { return TheInputRoot().Write(text); }
// Leaves text as the input asset and the parts cut from it (InputRoot::WriteParts).
inline std::string WriteInputParts(std::string_view text) { return TheInputRoot().WriteParts(text); }

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The path inputs are read as, in every error message.
inline constexpr const char* kInputPath = "FuzzInput/Input";

// Installs a sink that drops every error line: writing them to standard error would cost most of
// the fuzzer's time. WB_FUZZ_LOG=1 keeps them, to see what a reader says about one input.
inline void SilenceLog() {
  if (std::getenv("WB_FUZZ_LOG")) return;
  engine::Log::SetSink([](std::string_view) {});
}

}  // namespace fuzzing
