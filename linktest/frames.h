// The frames both ends exchange.  Every frame starts with SYN (0x16) and
// a type letter and ends with the CRC-32 of everything before it; numbers
// are little-endian.  Each type has a fixed length, so a receiver never
// trusts a length field that damage could have changed.
//
//   HELLO   16 'H' role version count:u16 seed:u32 crc:u32          14 bytes
//   RECORD  16 'R' transfer number:u16 payload[1024] crc:u32      1033 bytes
//   REPLY   16 'A' transfer number:u16 verdict received:u16
//                  payload_crc:u32 crc:u32                           16 bytes
//   TURN    16 'T' probes crc:u32                                     7 bytes
//   TURNED  16 't' probes crc:u32                                     7 bytes
//   BYE     16 'B' outcome crc:u32                                    7 bytes
//   BYED    16 'b' outcome crc:u32                                    7 bytes
//
// role is 'S' (send) or 'A' (answer); transfer is 'C' (compressible) or
// 'I' (incompressible); verdict: kVerdictIntact, kVerdictDamaged (the
// bytes differ from the frame's CRC, or the frame is not the record
// expected), kVerdictShort (the bytes stopped coming in mid-frame).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace linktest {

inline constexpr char kSyn = 0x16;
inline constexpr int kRecordPayload = 1024;
inline constexpr uint8_t kProtocolVersion = 1;

enum class FrameType : char {
  kHello = 'H',
  kRecord = 'R',
  kReply = 'A',
  kTurn = 'T',
  kTurned = 't',
  kBye = 'B',
  kByed = 'b',
};

// The whole length of a frame of `type`, or 0 for a letter that is no type.
int FrameLength(char type);

enum class Transfer : char { kCompressible = 'C', kIncompressible = 'I' };

inline constexpr uint8_t kVerdictIntact = 0;
inline constexpr uint8_t kVerdictDamaged = 1;
inline constexpr uint8_t kVerdictShort = 2;

struct Hello {
  char role = 'S';
  uint8_t version = kProtocolVersion;
  uint16_t count = 0;  // records per transfer
  uint32_t seed = 0;
};

struct Reply {
  Transfer transfer = Transfer::kCompressible;
  uint16_t number = 0;
  uint8_t verdict = kVerdictIntact;
  uint16_t received = 0;      // bytes of the record frame that came
  uint32_t payload_crc = 0;   // CRC-32 of the payload bytes that came
};

// Encoders: each returns the whole frame.
std::string EncodeHello(const Hello& hello);
std::string EncodeRecord(Transfer transfer, uint16_t number,
                         std::string_view payload);
std::string EncodeReply(const Reply& reply);
std::string EncodeTurn(FrameType type, uint8_t probes);  // kTurn or kTurned
std::string EncodeBye(FrameType type, uint8_t outcome);  // kBye or kByed

// A frame found in a byte stream.
struct Frame {
  FrameType type;
  std::string bytes;  // the whole frame
};

// Decoders of a whole, CRC-checked frame of the matching type; they
// return nothing when `frame` is not one.
std::optional<Hello> DecodeHello(std::string_view frame);
std::optional<Reply> DecodeReply(std::string_view frame);
// The probe count of TURN/TURNED, the outcome of BYE/BYED.
std::optional<uint8_t> DecodeByteField(std::string_view frame);
// The record's payload; `transfer` and `number` are filled.
std::optional<std::string_view> DecodeRecord(std::string_view frame,
                                             Transfer* transfer,
                                             uint16_t* number);

// True when `frame` (of its type's full length) ends in its own CRC.
bool FrameIntact(std::string_view frame);

// Little-endian helpers.
void PutU16(std::string& out, uint16_t v);
void PutU32(std::string& out, uint32_t v);
uint16_t GetU16(std::string_view bytes, size_t at);
uint32_t GetU32(std::string_view bytes, size_t at);

}  // namespace linktest
