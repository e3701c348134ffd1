/*
 * Turns the protocol's messages into bytes and back. A frame is SYN, a type letter, the fields
 * with their low byte first, and a CRC-32 over all before it. The encoders go from Start through
 * the Put functions to Finish; the decoders read at fixed offsets, and only after length, type and
 * CRC have held, so a damaged frame gives nothing.
 */
#include "frames.h"

#include "checksum/crc32.h"

namespace linktest {
namespace {

std::string Start(FrameType type) {
  std::string out;
  out.push_back(kSyn);
  out.push_back(static_cast<char>(type));
  return out;
}

// The CRC is worked out before PutU32 appends it, so it covers SYN, type and fields but not
// itself.
std::string Finish(std::string frame) {
  PutU32(frame, base::Crc32(frame));
  return frame;
}

bool IsFrame(std::string_view frame, FrameType type) {
  return frame.size() >= 2 && frame[0] == kSyn &&
         frame[1] == static_cast<char>(type) &&
         static_cast<int>(frame.size()) == FrameLength(frame[1]) &&
         FrameIntact(frame);
}

}  // namespace

// Whole length, with SYN, type and CRC: a hello is 2 + 1 + 1 + 2 + 4 + 4 = 14. An unknown letter
// gives 0, which FrameBuffer takes as no frame, so a new type needs its case here.
int FrameLength(char type) {
  switch (static_cast<FrameType>(type)) {
    case FrameType::kHello: return 14;
    case FrameType::kRecord: return 5 + kRecordPayload + 4;
    case FrameType::kReply: return 16;
    case FrameType::kTurn:
    case FrameType::kTurned:
    case FrameType::kBye:
    case FrameType::kByed: return 7;
  }
  return 0;
}

void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint16_t GetU16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Goes from the last byte down, undoing PutU32. The cast to unsigned char keeps a byte of 0x80 or
// more from spreading its sign over the higher bits.
uint32_t GetU32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool FrameIntact(std::string_view frame) {
  if (frame.size() < 6) return false;
  const size_t body = frame.size() - 4;
  return base::Crc32(frame.substr(0, body)) == GetU32(frame, body);
}

std::string EncodeHello(const Hello& hello) {
  std::string f = Start(FrameType::kHello);
  f.push_back(hello.role);
  f.push_back(static_cast<char>(hello.version));
  PutU16(f, hello.count);
  PutU32(f, hello.seed);
  return Finish(std::move(f));
}

// The payload must be kRecordPayload bytes: its length is not sent, and IsFrame refuses a record
// of another size.
std::string EncodeRecord(Transfer transfer, uint16_t number,
                         std::string_view payload) {
  std::string f = Start(FrameType::kRecord);
  f.reserve(static_cast<size_t>(FrameLength('R')));
  f.push_back(static_cast<char>(transfer));
  PutU16(f, number);
  f.append(payload);
  return Finish(std::move(f));
}

std::string EncodeReply(const Reply& r) {
  std::string f = Start(FrameType::kReply);
  f.push_back(static_cast<char>(r.transfer));
  PutU16(f, r.number);
  f.push_back(static_cast<char>(r.verdict));
  PutU16(f, r.received);
  PutU32(f, r.payload_crc);
  return Finish(std::move(f));
}

std::string EncodeTurn(FrameType type, uint8_t probes) {
  std::string f = Start(type);
  f.push_back(static_cast<char>(probes));
  return Finish(std::move(f));
}

// Same layout as a turn frame: one byte between type and CRC.
std::string EncodeBye(FrameType type, uint8_t outcome) {
  return EncodeTurn(type, outcome);
}

std::optional<Hello> DecodeHello(std::string_view f) {
  if (!IsFrame(f, FrameType::kHello)) return std::nullopt;
  Hello h;
  h.role = f[2];
  h.version = static_cast<uint8_t>(f[3]);
  h.count = GetU16(f, 4);
  h.seed = GetU32(f, 6);
  return h;
}

std::optional<Reply> DecodeReply(std::string_view f) {
  if (!IsFrame(f, FrameType::kReply)) return std::nullopt;
  Reply r;
  // The transfer and verdict bytes are taken as they came; an intact CRC does not make them known
  // values, so the caller must check.
  r.transfer = static_cast<Transfer>(f[2]);
  r.number = GetU16(f, 3);
  r.verdict = static_cast<uint8_t>(f[5]);
  r.received = GetU16(f, 6);
  r.payload_crc = GetU32(f, 8);
  return r;
}

// Takes any of the four 7-byte types, so the caller must look at f[1] to know which one it has.
// The size test comes first, as f[1] and f[0] are read after it.
std::optional<uint8_t> DecodeByteField(std::string_view f) {
  if (f.size() != 7 || FrameLength(f[1]) != 7 || f[0] != kSyn ||
      !FrameIntact(f)) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(f[2]);
}

// The payload returned is a view into f and lasts only as long as f's bytes do. On failure
// transfer and number are left untouched.
std::optional<std::string_view> DecodeRecord(std::string_view f,
                                             Transfer* transfer,
                                             uint16_t* number) {
  if (!IsFrame(f, FrameType::kRecord)) return std::nullopt;
  *transfer = static_cast<Transfer>(f[2]);
  *number = GetU16(f, 3);
  return f.substr(5, kRecordPayload);
}

}  // namespace linktest
