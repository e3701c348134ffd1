/*
 * Checks the frame codec and the buffer that cuts frames out of a byte stream. The encoders are
 * held to fixed lengths and read back through the decoders, which must refuse a frame with a
 * damaged byte, a missing end or another type's letter. The buffer tests then feed frames in
 * pieces and amid noise, and check both what comes out and what stays behind for later bytes.
 */
#include "frames.h"

#include <gtest/gtest.h>

#include "frame_buffer.h"

namespace linktest {
namespace {

TEST(FramesTest, EachFrameHasItsLengthAndDecodesBack) {
  Hello hello{'A', 1, 300, 0xDEADBEEF};
  const std::string h = EncodeHello(hello);
  ASSERT_EQ(h.size(), 14u);
  const auto back = DecodeHello(h);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->role, 'A');
  EXPECT_EQ(back->count, 300);
  EXPECT_EQ(back->seed, 0xDEADBEEFu);

  const std::string payload(kRecordPayload, '\x16');
  // 513 is 0x0201, so losing either byte of the number would show. The payload is all SYN bytes,
  // which must pass as plain data.
  const std::string r = EncodeRecord(Transfer::kIncompressible, 513, payload);
  ASSERT_EQ(r.size(), static_cast<size_t>(FrameLength('R')));
  Transfer t;
  uint16_t n;
  ASSERT_TRUE(DecodeRecord(r, &t, &n));
  EXPECT_EQ(t, Transfer::kIncompressible);
  EXPECT_EQ(n, 513);

  Reply reply{Transfer::kCompressible, 7, kVerdictShort, 1000, 0x01020304};
  const std::string a = EncodeReply(reply);
  ASSERT_EQ(a.size(), 16u);
  const auto rb = DecodeReply(a);
  ASSERT_TRUE(rb);
  EXPECT_EQ(rb->number, 7);
  EXPECT_EQ(rb->verdict, kVerdictShort);
  EXPECT_EQ(rb->received, 1000);
  EXPECT_EQ(rb->payload_crc, 0x01020304u);

  EXPECT_EQ(DecodeByteField(EncodeTurn(FrameType::kTurn, 100)), 100);
  EXPECT_EQ(DecodeByteField(EncodeBye(FrameType::kByed, 1)), 1);
}

TEST(FramesTest, ADamagedFrameDoesNotDecode) {
  const std::string good = EncodeHello({'S', 1, 32, 1});
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] ^= 0x40;
    EXPECT_FALSE(DecodeHello(bad)) << "byte " << i;
  }
  EXPECT_FALSE(DecodeHello(good.substr(0, 13)));
  EXPECT_FALSE(DecodeReply(good));  // another type
}

TEST(FrameBufferTest, HuntFindsTheFrameInNoiseAndPartFrames) {
  FrameBuffer in;
  const std::string hello = EncodeHello({'S', 1, 32, 1});
  std::string damaged = hello;
  damaged[5] ^= 1;
  // Byte 5 is the high byte of HELLO's count: the damaged copy claims 288 records instead of 32,
  // and only its CRC gives it away.
  in.Append("\r\nCONNECT 2400\r\n\x16\x16X" + damaged + hello.substr(0, 9));
  EXPECT_FALSE(in.Hunt());
  EXPECT_LE(in.size(), 9u + 1);  // only what may still become a frame stays
  in.Append(hello.substr(9) + "tail");
  const auto frame = in.Hunt();
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, hello);
  EXPECT_EQ(in.view(), "tail");
}

TEST(FrameBufferTest, TakeFrameWaitsForTheWholeFrame) {
  FrameBuffer in;
  const std::string bye = EncodeBye(FrameType::kBye, 0);
  in.Append(bye.substr(0, 3));
  EXPECT_TRUE(in.StartsLikeFrame());
  // Three of BYE's 7 bytes are no frame yet; they must stay buffered, or the next Append could not
  // complete it.
  EXPECT_FALSE(in.TakeFrame());
  in.Append(bye.substr(3) + "x");
  EXPECT_EQ(in.TakeFrame(), bye);
  EXPECT_FALSE(in.StartsLikeFrame());
}

}  // namespace
}  // namespace linktest
