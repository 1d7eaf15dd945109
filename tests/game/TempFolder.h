/*
 * Gives each test its own folder and small helpers that read and write files by paths relative to
 * it; the folder lives exactly as long as the object.
 */
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testutil {

// A fresh folder under the system temporary folder, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The counter separates folders within one process, and the process id separates test programs
    // running side by side.
    static std::atomic<int> counter{0};
    path = std::filesystem::temp_directory_path() /
           ("wb_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    // With an error code the removal does not throw on a file system error, which would end the
    // program from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path() const { return path.string(); }
  std::string File(const std::string& relative) const { return (path / relative).string(); }
  void Write(const std::string& relative, const std::string& text) const {
    const auto file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& relative) const {
    std::ifstream in(path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(path / relative); }

 private:
  std::filesystem::path path;
};

}  // namespace testutil
