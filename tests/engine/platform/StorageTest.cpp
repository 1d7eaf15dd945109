#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Storage.h"
#include "game/TempFolder.h"

namespace {

// Several processes replacing one file at once: every write succeeds and a reader only ever finds
// one whole record, never an empty or a torn file.
TEST(Storage, WritersInSeveralProcessesNeverTearTheFile) {
  testutil::TempFolder folder;
  const std::string file = folder.File("GameData.json");
  // The file must exist before the first read, since the loop below counts a missing file as torn.
  ASSERT_TRUE(engine::WriteFileAtomic(file, "{\"writer\":0}"));
  constexpr int kWriters = 4, kWrites = 300;
  std::set<std::string> whole = {"{\"writer\":0}"};
  // Each writer's record has its own length (64 to 256 bytes of padding), so a mix of two records
  // matches no entry. The text must stay identical to the one the child builds.
  for (int w = 1; w <= kWriters; ++w) whole.insert("{\"writer\":" + std::to_string(w) + ",\"pad\":\"" + std::string(w * 64, 'x') + "\"}");
  std::vector<pid_t> children;
  for (int w = 1; w <= kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string text = "{\"writer\":" + std::to_string(w) + ",\"pad\":\"" + std::string(w * 64, 'x') + "\"}";
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) failures += engine::WriteFileAtomic(file, text) ? 0 : 1;
      // _exit ends the child here without running destructors or exit handlers, so it neither
      // unwinds its copy of the folder object nor carries on with the test.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  long torn = 0, reads = 0;
  int running = kWriters;
  while (running > 0) {
    // The longest record is writer 4's, 277 bytes, so the 4096 bound never causes a refusal here.
    const auto text = engine::ReadWholeFile(file, 4096);
    ++reads;
    if (!text || !whole.count(*text)) ++torn;
    int status = 0;
    // WNOHANG keeps the parent reading while children still write. A collected child is set to -1
    // through the reference, and the pid > 0 check skips it, because waitpid(-1) would wait for
    // any child.
    for (pid_t& pid : children)
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw a failed write";
        pid = -1;
        --running;
      }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // No temporary is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().filename(), "GameData.json");
}

TEST(Storage, AFolderLockHasOneHolderAtATime) {
  testutil::TempFolder folder;
  using State = engine::FolderLock::State;
  {
    engine::FolderLock first(folder.Path(), "x.lock");
    ASSERT_EQ(first.GetState(), State::Held);
    EXPECT_EQ(engine::FolderLock(folder.Path(), "x.lock").GetState(), State::HeldElsewhere);
    // Another process sees it held too.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(engine::FolderLock(folder.Path(), "x.lock").GetState() == State::HeldElsewhere ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(engine::FolderLock(folder.Path(), "x.lock").GetState(), State::Held);  // released with its holder
  const engine::FolderLock nowhere(folder.File("missing"), "x.lock");
  EXPECT_EQ(nowhere.GetState(), State::Refused);
  EXPECT_NE(nowhere.Reason().find("missing"), std::string::npos);
}

// The lock file is never opened through a link (which could create a file anywhere) and must be a
// regular file: anything else is refused, naming it, and nothing outside the folder is made.
TEST(Storage, AFolderLockRefusesALinkOrANonFileInItsPlace) {
  testutil::TempFolder folder;
  using State = engine::FolderLock::State;
  const std::string outside = folder.File("outside.txt");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a link to a file yet to exist", [&](const std::string& at) { std::filesystem::create_symlink(outside, at); }},
      {"a link to a folder", [&](const std::string& at) { std::filesystem::create_directory_symlink(folder.Path(), at); }},
      {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); }},
      {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = folder.File(std::string("data-") + std::to_string(&c - cases));
    std::filesystem::create_directory(data);
    c.make(data + "/x.lock");
    const engine::FolderLock lock(data, "x.lock");
    EXPECT_EQ(lock.GetState(), State::Refused);
    EXPECT_NE(lock.Reason().find(data + "/x.lock"), std::string::npos) << lock.Reason();
    EXPECT_FALSE(std::filesystem::exists(outside));
  }
}

}  // namespace

namespace {

// Whole-file reads go by the file's own length and bound: folders, devices that never end, pipes
// and long files are refused with the reason, naming the file.
TEST(Storage, ReadWholeFileRefusesWhatIsNotABoundedFile) {
  testutil::TempFolder folder;
  folder.Write("ten", "0123456789");
  std::filesystem::create_directories(folder.File("dir"));
  // Nobody opens this pipe for writing, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
  struct Case {
    std::string file;
    size_t max;
    const char* reason;  // null: read whole
  };
  // The bound is inclusive: ten bytes pass with a maximum of 10 and are refused with 9.
  const Case cases[] = {
      {folder.File("ten"), 10, nullptr},        {folder.File("ten"), 9, "at most 9"},
      {folder.File("dir"), 100, "is a folder"}, {"/dev/zero", 100, "not a regular file"},
      {folder.File("pipe"), 100, "not a regular file"}, {folder.File("none"), 100, "No such file"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto text = engine::ReadWholeFile(c.file, c.max, &error);
    if (!c.reason) {
      ASSERT_TRUE(text) << error;
      EXPECT_EQ(*text, "0123456789");
      continue;
    }
    EXPECT_FALSE(text) << c.file;
    EXPECT_NE(error.find(c.file + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace

namespace {

// Pieces reach the temporary file as they come (a trace of hours is never held whole), the file is
// replaced only on Commit, and a writer that never commits leaves the old file and nothing beside it.
TEST(Storage, AnAtomicWriterStreamsToItsOwnTemporaryAndCommitsOrLeavesNothing) {
  testutil::TempFolder folder;
  const std::string file = folder.File("trace.jsonl");
  folder.Write("trace.jsonl", "old");
  auto temporaries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      if (entry.path().filename() != "trace.jsonl") names.push_back(entry.path().filename().string());
    return names;
  };
  const std::string line(1000, 'x');
  {
    engine::AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.Ok()) << writer.Error();
    for (int i = 0; i < 200; ++i) writer.Write(line + "\n");
    const auto names = temporaries();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("trace.jsonl.tmp-", 0), 0u) << names[0];
    // Most of the 200 KB is on disk already, not in memory.
    EXPECT_GE(std::filesystem::file_size(folder.File(names[0])), 128u * 1024);
    EXPECT_EQ(folder.Read("trace.jsonl"), "old");
  }
  EXPECT_EQ(folder.Read("trace.jsonl"), "old");
  EXPECT_TRUE(temporaries().empty());
  {
    engine::AtomicFileWriter writer(file);
    for (int i = 0; i < 200; ++i) writer.Write(line + "\n");
    ASSERT_TRUE(writer.Commit()) << writer.Error();
  }
  EXPECT_EQ(std::filesystem::file_size(file), 200u * 1001);
  EXPECT_TRUE(temporaries().empty());
  // Beside a folder that does not exist there is no temporary to make: the error names the file.
  engine::AtomicFileWriter nowhere(folder.File("missing/trace.jsonl"));
  EXPECT_FALSE(nowhere.Ok());
  EXPECT_NE(nowhere.Error().find("missing/trace.jsonl"), std::string::npos) << nowhere.Error();
  EXPECT_FALSE(nowhere.Commit());
}

}  // namespace
