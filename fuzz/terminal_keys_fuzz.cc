// The terminal key parser.  The input is what the terminal sends; the
// first byte seeds how it is cut into chunks and how much time passes
// between them.  The bytes are fed whole, in chunks and one by one, each
// time followed by a pause longer than the escape time-out.
//
// Invariants: with no time passing between chunks the keys are the same
// however the bytes are cut; with pauses between chunks no byte is lost or
// doubled either: the keys, in order, are the input with only terminal
// reports (Escape and a string introducer) taken out; and nothing stays
// pending after the time-out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/terminal_keys.h"
#include "fuzz_input.h"

namespace {

using fuzz::Require;
using tabview::Key;
using tabview::KeyParser;

struct Cut {
  size_t length;
  int elapsed_ms;
};

// Feeds `bytes` in the pieces `cuts` gives, then lets the time-out pass.
std::vector<Key> FeedAll(std::string_view bytes, const std::vector<Cut>& cuts) {
  KeyParser parser;
  std::vector<Key> keys;
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    const Cut cut = cuts.empty() ? Cut{bytes.size(), 0} : cuts[i % cuts.size()];
    const size_t n = std::max<size_t>(1, std::min(cut.length, bytes.size() - at));
    for (Key& k : parser.Feed(bytes.substr(at, n), cut.elapsed_ms)) keys.push_back(std::move(k));
    at += n;
  }
  for (Key& k : parser.Feed("", KeyParser::kEscapeTimeoutMs)) keys.push_back(std::move(k));
  Require(!parser.pending(), "bytes still pending after the time-out");
  return keys;
}

bool IsReportStart(std::string_view bytes, size_t at) {
  if (at + 1 >= bytes.size() || bytes[at] != '\x1b') return false;
  const char c = bytes[at + 1];
  return c == '_' || c == 'P' || c == ']' || c == '^' || c == 'X';
}

// Where a report starting at `at` ends: after its BEL or ESC \, or at the
// end of the bytes.
size_t ReportEnd(std::string_view bytes, size_t at) {
  for (size_t i = at + 2; i < bytes.size(); ++i) {
    if (bytes[i] == '\a') return i + 1;
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\') return i + 2;
  }
  return bytes.size();
}

// Keys of bytes that came with no pause: the input in order, where only
// whole reports (and one broken off at the end) are left out.
void RequireExactKeys(std::string_view bytes, const std::vector<Key>& keys) {
  size_t at = 0;
  for (const Key& k : keys) {
    Require(!k.bytes.empty(), "empty key");
    while (IsReportStart(bytes, at)) at = ReportEnd(bytes, at);
    Require(bytes.compare(at, k.bytes.size(), k.bytes) == 0, "bytes lost or a key that was not sent",
            bytes.substr(at, 32));
    at += k.bytes.size();
  }
  while (at < bytes.size()) {
    Require(IsReportStart(bytes, at), "bytes lost at the end", bytes.substr(at, 32));
    at = ReportEnd(bytes, at);
  }
}

// Keys of bytes that came with pauses, which may break a report off
// anywhere: the keys are the input in order with some stretches left out,
// each beginning as a report does.
void RequireKeysInOrder(std::string_view bytes, const std::vector<Key>& keys) {
  std::vector<size_t> reach = {0};  // where the keys so far may have ended
  for (const Key& k : keys) {
    Require(!k.bytes.empty(), "empty key");
    std::vector<size_t> next;
    for (size_t at : reach) {
      for (size_t q = at; q + k.bytes.size() <= bytes.size(); ++q) {
        if (q != at && !IsReportStart(bytes, at)) break;
        if (bytes.compare(q, k.bytes.size(), k.bytes) == 0) next.push_back(q + k.bytes.size());
      }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    Require(!next.empty(), "bytes lost, doubled or reordered", k.bytes);
    reach = std::move(next);
  }
  bool ends = false;
  for (size_t at : reach) ends = ends || at == bytes.size() || IsReportStart(bytes, at);
  Require(ends, "bytes lost at the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t seed = in.Byte();
  const std::string bytes(in.Rest());

  std::vector<Cut> chunks, paused;
  uint32_t state = seed * 2654435761u + 1;
  for (int i = 0; i < 16; ++i) {
    state = state * 1103515245u + 12345u;
    const size_t length = 1 + (state >> 16) % 7;
    chunks.push_back({length, 0});
    paused.push_back({length, static_cast<int>((state >> 8) % 3) * KeyParser::kEscapeTimeoutMs / 2});
  }

  const std::vector<Key> whole = FeedAll(bytes, {});
  RequireExactKeys(bytes, whole);
  Require(FeedAll(bytes, chunks) == whole, "keys differ when the bytes come in chunks", bytes);
  Require(FeedAll(bytes, {{1, 0}}) == whole, "keys differ when the bytes come one by one", bytes);
  if (bytes.size() > 1024) return 0;  // the check below takes time of the square of it
  RequireKeysInOrder(bytes, FeedAll(bytes, paused));
  RequireKeysInOrder(bytes, FeedAll(bytes, {{1, KeyParser::kEscapeTimeoutMs}}));
  return 0;
}
