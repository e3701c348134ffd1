// KELDRO's key parser.  The input is the terminal's bytes with pauses in
// them: a byte 0xFF followed by one byte is a pause of that many
// milliseconds, every other byte is sent.
//
// Invariants: without the pauses, the keys are the same whether the bytes
// come at once, one by one or in chunks; with them, every plain character
// sent comes out as itself, in order, and nothing makes more keys than
// bytes; the gap left is never negative or beyond the sequence gap, and
// once a whole gap has passed no sequence waits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "key_parser.h"

namespace {

using fuzz::Require;
using keldro::KeyParser;

void RequireSoundGap(const KeyParser& p) {
  const int gap = p.GapLeftMs();
  Require(p.InSequence() ? gap >= 0 && gap <= KeyParser::kSequenceGapMs : gap == -1, "gap out of range");
}

std::vector<int> TakeAll(KeyParser& p) {
  std::vector<int> keys;
  while (p.HasKey()) keys.push_back(p.TakeKey());
  Require(p.TakeKey() == -1, "a key after the last");
  return keys;
}

// Feeds `bytes` `chunk` at a time with no time between, then a whole gap.
std::vector<int> Keys(std::string_view bytes, size_t chunk) {
  KeyParser p;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    p.Feed(bytes.substr(at, chunk));
    RequireSoundGap(p);
  }
  p.Elapse(KeyParser::kSequenceGapMs);
  Require(!p.InSequence(), "a sequence still waits after a whole gap");
  return TakeAll(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const size_t chunk = 1 + in.Byte() % 8;
  std::string sent;
  KeyParser timed;
  std::vector<int> timed_keys;
  while (!in.empty()) {
    const uint8_t b = in.Byte();
    if (b == 0xFF) {
      timed.Elapse(in.Byte());
    } else {
      sent.push_back(static_cast<char>(b));
      timed.Feed(std::string_view(&sent.back(), 1));
    }
    RequireSoundGap(timed);
    for (int k : TakeAll(timed)) timed_keys.push_back(k);
  }
  timed.Elapse(KeyParser::kSequenceGapMs);
  Require(!timed.InSequence(), "a sequence still waits after a whole gap");
  for (int k : TakeAll(timed)) timed_keys.push_back(k);

  const std::vector<int> whole = Keys(sent, sent.size() + 1);
  Require(Keys(sent, 1) == whole, "keys differ when the bytes come one by one", sent);
  Require(Keys(sent, chunk) == whole, "keys differ when the bytes come in chunks", sent);
  for (const std::vector<int>* keys : {&whole, static_cast<const std::vector<int>*>(&timed_keys)}) {
    Require(keys->size() <= sent.size(), "more keys than bytes", sent);
    // The plain characters (no Escape, no sequence) in order within what
    // was sent.
    size_t at = 0;
    for (int k : *keys) {
      Require(k >= 0 && k <= 255, "key out of range");
      if (k == keldro::kEscapeKey || k == keldro::kOtherKey) continue;
      at = sent.find(static_cast<char>(k), at);
      Require(at != std::string::npos, "a key that was not sent, or out of order", sent);
      ++at;
    }
  }
  if (sent.find('\x1b') == std::string::npos) {
    Require(whole.size() == sent.size(), "plain bytes lost or doubled", sent);
    for (size_t i = 0; i < sent.size(); ++i)
      Require(whole[i] == static_cast<unsigned char>(sent[i]), "a plain byte changed", sent);
  }
  return 0;
}
