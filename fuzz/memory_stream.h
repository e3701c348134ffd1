// A stdio stream into memory, for the services that write to a FILE*.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&buffer_, &size_)) {}
  ~MemoryStream() { Close(); std::free(buffer_); }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* file() { return file_; }
  // Everything written; the stream is closed.
  std::string Text() {
    Close();
    return std::string(buffer_ ? buffer_ : "", size_);
  }

 private:
  void Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

}  // namespace fuzz
