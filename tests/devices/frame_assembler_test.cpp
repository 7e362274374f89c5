// Assembling SANE frames into one page, fed the way backends deliver data:
// in chunks that do not follow line boundaries.

#include "devices/sane/frame_assembler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace devices::sane {
namespace {

// Builds the SANE parameters for one frame. last defaults to true, which makes a single-pass frame
// complete by itself.
SANE_Parameters frame(SANE_Frame format, int pixels, int bytes_per_line, int lines, int depth,
                      bool last = true) {
  SANE_Parameters parameters{};
  parameters.format = format;
  parameters.last_frame = last ? SANE_TRUE : SANE_FALSE;
  parameters.pixels_per_line = pixels;
  parameters.bytes_per_line = bytes_per_line;
  parameters.lines = lines;
  parameters.depth = depth;
  return parameters;
}

// Feeds `data` in uneven chunks (1, 2, 3 ... bytes).
void feed(FrameAssembler& assembler, const std::vector<std::uint8_t>& data) {
  // Chunks grow by one byte each time, and the final chunk is clipped to what is left. For 36
  // bytes the chunks are 1, 2, and so on up to 8, which sum to exactly 36.
  std::size_t at = 0;
  for (std::size_t chunk = 1; at < data.size(); ++chunk) {
    const std::size_t size = std::min(chunk, data.size() - at);
    ASSERT_TRUE(assembler.add(data.data() + at, size).ok());
    at += size;
  }
}

std::vector<std::uint8_t> sequence(std::size_t size, std::uint8_t start = 0) {
  std::vector<std::uint8_t> values(size);
  std::iota(values.begin(), values.end(), start);
  return values;
}

TEST(FrameAssembler, OneRgbFrame) {
  FrameAssembler assembler;
  // 4 RGB pixels at 8 bits take 12 bytes per line, so 3 lines take 36 bytes. There is no padding
  // and no conversion, so the rows equal the input.
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_RGB, 4, 12, 3, 8)).ok());
  const auto data = sequence(36);
  feed(assembler, data);
  ASSERT_TRUE(assembler.end_frame().ok());
  ASSERT_TRUE(assembler.complete());
  auto image = assembler.finish(300);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 4u);
  EXPECT_EQ(image->height, 3u);
  EXPECT_EQ(image->channels, 3);
  EXPECT_EQ(image->depth, 8);
  EXPECT_EQ(image->dots_per_inch, 300u);
  EXPECT_EQ(image->rows, data);
}

// Three single-colour passes arrive blue first. The assembler places each pass's samples by the
// frame's colour, not by arrival order. Only the third pass is marked last, so complete() turns
// true only after it.
TEST(FrameAssembler, ThreePassesInterleaveInAnyOrder) {
  const auto red = sequence(6, 0);
  const auto green = sequence(6, 100);
  const auto blue = sequence(6, 200);
  FrameAssembler assembler;
  const std::pair<SANE_Frame, const std::vector<std::uint8_t>*> passes[] = {
      {SANE_FRAME_BLUE, &blue}, {SANE_FRAME_RED, &red}, {SANE_FRAME_GREEN, &green}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(assembler.begin_frame(frame(passes[i].first, 3, 3, 2, 8, i == 2)).ok());
    feed(assembler, *passes[i].second);
    ASSERT_TRUE(assembler.end_frame().ok());
    EXPECT_EQ(assembler.complete(), i == 2);
  }
  auto image = assembler.finish(0);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->channels, 3);
  // Pixel 0 interleaves red 0, green 100 and blue 200, then pixel 1 takes 1, 101 and 201.
  EXPECT_EQ(image->rows, (std::vector<std::uint8_t>{0, 100, 200, 1, 101, 201, 2, 102, 202,  //
                                                    3, 103, 203, 4, 104, 204, 5, 105, 205}));
}

// lines of -1 means the height is not known in advance. 38 bytes make seven 5-byte lines and 3
// leftover bytes; the leftover partial line is dropped, giving a height of 7.
TEST(FrameAssembler, UnknownHeightKeepsWholeLinesOnly) {
  FrameAssembler assembler;
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 5, 5, -1, 8)).ok());
  feed(assembler, sequence(5 * 7 + 3));  // seven lines and a partial one
  ASSERT_TRUE(assembler.end_frame().ok());
  auto image = assembler.finish(0);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->height, 7u);
  EXPECT_EQ(image->rows, sequence(35));
}

// Each line has 8 bytes but only 3 pixels, so the 5 trailing bytes of each line are discarded.
TEST(FrameAssembler, PaddingAfterThePixelsIsDropped) {
  FrameAssembler assembler;
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 3, 8, 2, 8)).ok());
  feed(assembler, {1, 2, 3, 9, 9, 9, 9, 9, 4, 5, 6, 9, 9, 9, 9, 9});
  ASSERT_TRUE(assembler.end_frame().ok());
  auto image = assembler.finish(0);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->rows, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

// 8 bytes would make 4 lines of 2 bytes, but only the announced 2 are kept.
TEST(FrameAssembler, LinesBeyondTheAnnouncedHeightAreDropped) {
  FrameAssembler assembler;
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 2, 2, 2, 8)).ok());
  feed(assembler, sequence(8));
  ASSERT_TRUE(assembler.end_frame().ok());
  auto image = assembler.finish(0);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->height, 2u);
}

// SANE delivers 16-bit samples in host byte order, so memcpy reproduces that on any machine. PNG
// wants the high byte first.
TEST(FrameAssembler, SixteenBitSamplesBecomeBigEndian) {
  FrameAssembler assembler;
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 2, 4, 1, 16)).ok());
  const std::uint16_t samples[] = {0x1234, 0xABCD};
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), samples, 4);
  feed(assembler, bytes);
  ASSERT_TRUE(assembler.end_frame().ok());
  auto image = assembler.finish(0);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->depth, 16);
  EXPECT_EQ(image->rows, (std::vector<std::uint8_t>{0x12, 0x34, 0xAB, 0xCD}));
}

// SANE line art uses 1 for black, while PNG grayscale uses 1 for white, so every bit is flipped.
// 1000'0001 becomes 0111'1110. In the second byte only the first two bits are pixels; the other
// six are padding and are not checked.
TEST(FrameAssembler, LineArtIsInvertedForPng) {
  FrameAssembler assembler;
  // 10 pixels in 2 bytes per line; SANE's 1 is black.
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 10, 2, 1, 1)).ok());
  feed(assembler, {0b1000'0001, 0b1100'0000});
  ASSERT_TRUE(assembler.end_frame().ok());
  auto image = assembler.finish(0);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->depth, 1);
  EXPECT_EQ(image->row_bytes(), 2u);
  EXPECT_EQ(image->rows[0], 0b0111'1110);
  EXPECT_EQ(image->rows[1] & 0b1100'0000, 0);
}

// Two pixels of three 1-bit samples fill six bits. Each bit is widened to 0 or 255 without
// inversion, so the bits 101 and 011 become 255,0,255 and 0,255,255.
TEST(FrameAssembler, OneBitColourBecomesEightBit) {
  FrameAssembler assembler;
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_RGB, 2, 1, 1, 1)).ok());
  feed(assembler, {0b1010'1100});  // pixel 1: R, B on; pixel 2: R, G on
  ASSERT_TRUE(assembler.end_frame().ok());
  auto image = assembler.finish(0);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->depth, 8);
  EXPECT_EQ(image->rows, (std::vector<std::uint8_t>{255, 0, 255, 0, 255, 255}));
}

TEST(FrameAssembler, InconsistentFramesAreErrors) {
  {
    FrameAssembler assembler;
    // 4 RGB pixels at 8 bits need 12 bytes per line, so 11 is refused.
    EXPECT_FALSE(assembler.begin_frame(frame(SANE_FRAME_RGB, 4, 11, 1, 8)).ok())
        << "lines shorter than their pixels";
  }
  {
    FrameAssembler assembler;
    EXPECT_FALSE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 4, 4, 1, 12)).ok()) << "depth 12";
    EXPECT_FALSE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 0, 4, 1, 8)).ok()) << "no pixels";
    // Data is refused before any frame has begun, even when it is zero bytes.
    EXPECT_FALSE(assembler.add(nullptr, 0).ok()) << "data before a frame";
  }
  {
    FrameAssembler assembler;
    // A red pass that is not the last one starts a three-pass page. Later passes must keep its
    // width and must not repeat a colour.
    ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_RED, 2, 2, 1, 8, false)).ok());
    ASSERT_TRUE(assembler.end_frame().ok());
    EXPECT_FALSE(assembler.begin_frame(frame(SANE_FRAME_GREEN, 3, 3, 1, 8, false)).ok())
        << "another width";
    EXPECT_FALSE(assembler.begin_frame(frame(SANE_FRAME_RED, 2, 2, 1, 8, false)).ok())
        << "red twice";
    ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_BLUE, 2, 2, 1, 8, true)).ok());
    feed(assembler, {1, 2});
    ASSERT_TRUE(assembler.end_frame().ok());
    // The blue pass is marked last, but the page still cannot finish while green is missing.
    EXPECT_FALSE(assembler.finish(0).ok()) << "green never came";
  }
  {
    FrameAssembler assembler;
    ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 2, 2, 1, 8, false)).ok());
    // The only frame is not marked last, so the page is incomplete.
    EXPECT_FALSE(assembler.finish(0).ok()) << "the last frame never came";
  }
  {
    FrameAssembler assembler;
    ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_GRAY, 2, 2, 1, 8)).ok());
    ASSERT_TRUE(assembler.end_frame().ok());
    // A frame that ended without any data leaves a page with no lines, which finish refuses.
    EXPECT_FALSE(assembler.finish(0).ok()) << "no lines at all";
  }
}

TEST(FrameAssembler, RefusesPagesBeyondItsLimit) {
  // The limit is 1000 bytes. The announced page is far larger, yet begin_frame succeeds. The first
  // 600 bytes fit, and the next 600 would make 1200, which is refused.
  FrameAssembler assembler(1000);
  // A backend may announce any size; memory is only taken as data arrives.
  ASSERT_TRUE(assembler.begin_frame(frame(SANE_FRAME_RGB, 100000, 300000, 100000, 8)).ok());
  std::vector<std::uint8_t> chunk(600);
  EXPECT_TRUE(assembler.add(chunk.data(), chunk.size()).ok());
  EXPECT_FALSE(assembler.add(chunk.data(), chunk.size()).ok());
}

}  // namespace
}  // namespace devices::sane
