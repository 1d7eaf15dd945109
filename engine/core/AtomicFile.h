#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Replaces file by bytes atomically: a temporary file beside it is written, flushed to the device and
// renamed over it, and the folder is flushed after the rename, so a crash leaves either the old or the
// new content and the new name survives a power cut. Each write has a temporary of its own
// ("<file>.tmp-XXXXXX"), so writers in several processes never share one. On failure the old file is
// untouched, the temporary removed, and error (when given) says which step failed. Every file the
// programs write goes through it (the save, the preferences, recordings, screenshots, the synthesised
// sounds). Needs nothing but the C library, so that build tools can compile it alone.
bool WriteFileAtomic(const std::string& file, std::string_view bytes, std::string* error = nullptr);

// The same replacement for a text written piece by piece (a trace of hours): pieces go to the
// temporary file as they come, in buffered chunks, so the whole text is never held in memory. Commit
// flushes, syncs, renames and flushes the folder; a writer destroyed without a successful Commit removes its temporary
// and leaves the file untouched.
class AtomicFileWriter {
 public:
  // Creates the temporary beside file ("<file>.tmp-XXXXXX", created new, never through a link).
  explicit AtomicFileWriter(std::string file);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False once any step failed; Error says which.
  bool Ok() const { return error.empty(); }
  const std::string& Error() const { return error; }
  void Write(std::string_view text);
  bool Commit();

 private:
  void Flush();

  static constexpr size_t kChunkBytes = 64 << 10;
  std::string file;
  std::string temp;
  std::string buffer;
  std::string error;
  int fd = -1;
  bool created = false;
  bool committed = false;
};

// Removes the temporaries WriteFileAtomic leaves beside file when the process dies between creating
// and renaming one; only for a caller that knows no other writer is at work on file (it holds the
// folder's lock). Returns how many were removed.
size_t RemoveStaleTemporaries(const std::string& file);

}  // namespace engine
