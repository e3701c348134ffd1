// Files on a POSIX file system, as every program of the project writes
// them: the names the rule of files/name_match.h sees, a rename that never
// replaces, directory flushes, whole reads and writes, hidden temporaries.
// Failures are errno values (0: none), made into a Status by the caller
// through ErrnoStatus (status/status.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "files/name_match.h"

namespace base {

// The real file system as the name rule sees it (stat follows links and
// never opens; a directory that cannot be read has no names).
const NameLookup& PosixNames();

// What RenameNoReplace may not use, so that tests reach its fallback.
struct RenameLimits {
  bool no_rename_noreplace = false;  // as if renameat2 were refused
  bool no_hard_links = false;        // as if link() were refused
};

// Gives `from` the name `to` without ever replacing a file: renameat2 with
// RENAME_NOREPLACE where the file system offers it, else link() and
// unlink(), else an empty placeholder made with O_EXCL that rename() then
// replaces.  Returns 0, or the errno of the failure, after which `from` is
// as it was and `to` does not exist (unless it did before: EEXIST).
int RenameNoReplace(const std::string& from, const std::string& to,
                    const RenameLimits& limits = {});

// Flushes the entries of `directory` to disk; best effort, as some file
// systems refuse fsync on a directory.
void SyncDirectory(const std::string& directory);

// Writes all `size` bytes of `data` at `offset`, going on after
// interruptions and short writes; 0, or the errno of the failure (EIO for a
// write that takes nothing).  What was written before a failure stays.
int WriteAllAt(int fd, const char* data, size_t size, off_t offset);

// The same at the descriptor's position (a pipe, a terminal, a file
// opened for appending).  Safe in a signal handler.
int WriteAll(int fd, std::string_view bytes);

// Writes `text` to stdio's standard output and flushes it (a help text, a
// version line): 0, or the errno of the failure (EIO when stdio kept none).
int PutStandardOutput(std::string_view text);

// Reads the whole file at `path` into `bytes` (replaced), going on after
// interruptions.  Returns 0, the errno of the failure, or EFBIG for a file
// longer than `limit` bytes; after a failure `bytes` holds what was read.
int ReadWholeFile(const std::string& path, std::string* bytes,
                  size_t limit = static_cast<size_t>(-1));

// The mkstemp pattern of a hidden temporary beside `path`: its directory
// (none for a bare name), "." and its last part, "." `tag` "-XXXXXX"
// (x.tab, "part" -> .x.tab.part-XXXXXX).
std::string HiddenTemporaryPattern(const std::string& path, std::string_view tag);

}  // namespace base
