/*
 * Builds the whole-file read from OpenFile and repeated calls of the reader's Read.
 */
#include "core/disk.h"

#include <algorithm>

namespace tabview {

Status Disk::ReadFile(const std::string& path, size_t limit, std::string* contents,
                      int64_t* length) {
  contents->clear();
  std::unique_ptr<FileReader> reader;
  if (Status s = OpenFile(path, &reader, length); !s.ok()) return s;
  const size_t want = std::min<size_t>(limit, static_cast<size_t>(*length));
  contents->resize(want);
  size_t got = 0;
  // One Read may deliver less than asked, so the next continues behind it.
  while (got < want) {
    size_t n = 0;
    if (Status s = reader->Read(contents->data() + got, want - got, &n); !s.ok()) {
      contents->clear();
      return s;
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += n;
  }
  contents->resize(got);
  // A file cut off by `limit` keeps its full length here.
  if (got < want) *length = static_cast<int64_t>(got);
  return Status::Ok();
}

}  // namespace tabview
