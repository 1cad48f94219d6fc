// The WAV header reader both kits use: what it takes, what it refuses, and
// that the header it writes for a library says exactly what it checked.

#include "ezsound/wave_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Low byte first, the order RIFF numbers are stored in: 0x0102 goes out as 02 01. Bits above the
// lower sixteen are dropped.
void Put16(std::string* s, unsigned v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// A size of -1 writes the body's true length; a size of zero or more is written as given, even
// where the body doesn't match it, which is how the tests build chunks that lie. The pad byte
// after an odd body is not counted in the size: a 17-byte body says 17 but takes 8 + 17 + 1 = 26
// bytes.
std::string Chunk(const std::string& tag, const std::string& body, std::int64_t size = -1,
                  bool pad = true) {
  std::string c = tag;
  Put32(&c, static_cast<std::uint32_t>(size >= 0 ? size : static_cast<std::int64_t>(body.size())));
  c += body;
  if (pad && body.size() % 2) c.push_back('\0');
  return c;
}

// The defaults describe valid stereo 16-bit PCM, so a case sets just the fields it is about.
struct Fmt {
  unsigned tag = 1, channels = 2, rate = 44100, bits = 16;
  int blockAlign = -1;  // -1: the consistent value
  int byteRate = -1;
  unsigned validBits = 0, subTag = 1;  // WAVE_FORMAT_EXTENSIBLE only
};

std::string FmtChunk(const Fmt& f) {
  // With the defaults this is 2 * 16 / 8 = 4, for a byte rate of 176400. The byte rate follows a
  // forced alignment too: with blockAlign 3 it becomes 132300, so the two still agree and the
  // alignment alone is wrong.
  const unsigned align =
      f.blockAlign >= 0 ? static_cast<unsigned>(f.blockAlign) : f.channels * f.bits / 8;
  std::string b;
  Put16(&b, f.tag);
  Put16(&b, f.channels);
  Put32(&b, f.rate);
  Put32(&b, f.byteRate >= 0 ? static_cast<std::uint32_t>(f.byteRate) : f.rate * align);
  Put16(&b, align);
  Put16(&b, f.bits);
  // The extension adds 24 bytes: its own length field and the 22 bytes that field counts. The
  // chunk body grows from 16 to 40, which moves the samples from offset 44 to 68.
  if (f.tag == 0xFFFE) {
    Put16(&b, 22);
    Put16(&b, f.validBits ? f.validBits : f.bits);
    Put32(&b, 3);  // channel mask
    Put16(&b, f.subTag);
    // The explicit length is needed because the literal starts with a zero byte; without it the
    // string would be empty.
    b += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return Chunk("fmt ", b);
}

std::string Riff(const std::string& body, std::int64_t riffDelta = 0) {
  std::string s = "RIFF";
  // The size counts "WAVE" and the body, but not the eight bytes before them. The sum is signed
  // 64-bit so that a negative delta can shrink it before the cast.
  Put32(&s, static_cast<std::uint32_t>(static_cast<std::int64_t>(4 + body.size()) + riffDelta));
  return s + "WAVE" + body;
}

// The three constants are initialized in the order they stand, so kSamples must stay above kData,
// which copies it.
const std::string kSamples(400, '\x11');  // 100 stereo 16-bit frames
const std::string kFmt = FmtChunk(Fmt{});
const std::string kData = Chunk("data", kSamples);

bool Read(const std::string& bytes, ezs::WaveInfo* info) {
  return ezs::ReadWaveHeader(bytes.data(), bytes.size(), info);
}

TEST(WaveFile, TakesPlainPcmWhateverChunksComeBeforeItsData) {
  struct Case {
    const char* label;
    std::string file;
    int channels, rate, bits;
    std::uint32_t dataOffset, dataBytes;
  };
  Fmt mono8;
  mono8.channels = 1;
  mono8.bits = 8;
  mono8.rate = 8000;
  Fmt extensible;
  extensible.tag = 0xFFFE;
  // The lengths are spelled out because the texts hold zero bytes, at which a plain literal would
  // be cut short.
  const std::string list =
      Chunk("LIST", std::string("INFOINAM\x05\0\0\0Gions", 17));  // odd: padded
  const std::string unterminated = Chunk("LIST", std::string("INFOINAM\x04\0\0\0Gion", 16));
  // Offset 44 is 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header; a LIST on
  // either side of the format adds its whole padded length. The torn case holds 402 bytes, and
  // rounding down to 4-byte frames gives 400.
  const std::vector<Case> cases = {
      {"stereo 16 bits", Riff(kFmt + kData), 2, 44100, 16, 44, 400},
      {"mono 8 bits at 8 kHz", Riff(FmtChunk(mono8) + kData), 1, 8000, 8, 44, 400},
      {"extensible saying PCM", Riff(FmtChunk(extensible) + kData), 2, 44100, 16, 68, 400},
      {"a LIST of odd size before the data", Riff(kFmt + list + kData), 2, 44100, 16,
       44 + static_cast<std::uint32_t>(list.size()), 400},
      {"an INFO text without its zero", Riff(kFmt + unterminated + kData), 2, 44100, 16,
       44 + static_cast<std::uint32_t>(unterminated.size()), 400},
      {"a LIST before the format", Riff(list + kFmt + kData), 2, 44100, 16,
       44 + static_cast<std::uint32_t>(list.size()), 400},
      {"a LIST after the data that runs past the file",
       Riff(kFmt + kData + Chunk("LIST", "INFO", 0x7FFFFFF0)), 2, 44100, 16, 44, 400},
      {"a torn last frame", Riff(kFmt + Chunk("data", kSamples + "\x01\x02")), 2, 44100, 16, 44,
       400},
      {"stray bytes after the RIFF", Riff(kFmt + kData) + "junk", 2, 44100, 16, 44, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ezs::WaveInfo w;
    // A failed ASSERT leaves the whole test, so the fields of a refused header are never compared.
    ASSERT_TRUE(Read(c.file, &w));
    EXPECT_EQ(w.channels, c.channels);
    EXPECT_EQ(w.rate, c.rate);
    EXPECT_EQ(w.bits, c.bits);
    EXPECT_EQ(w.blockAlign, c.channels * c.bits / 8);
    EXPECT_EQ(w.dataOffset, c.dataOffset);
    EXPECT_EQ(w.dataBytes, c.dataBytes);
    // This ties the offset to real bytes: one that fell short would pick up part of the chunk's
    // size field.
    EXPECT_EQ(c.file.substr(w.dataOffset, 4), std::string(4, '\x11')) << "where the samples are";
  }
}

TEST(WaveFile, RefusesWhatEitherKitCannotPlayOrWhatLies) {
  struct Case {
    const char* label;
    std::string file;
  };
  // Spoils a fresh Fmt and wraps it in chunks whose sizes are right, so a refusal can only come
  // from the format fields.
  auto with = [](auto spoil) {
    Fmt f;
    spoil(f);
    return Riff(FmtChunk(f) + kData);
  };
  // The short format chunk keeps 14 of its 16 bytes, losing the bit depth. Three data bytes are
  // less than one 4-byte frame. The 4 GB LIST catches 32-bit arithmetic: adding the pad byte to
  // 0xFFFFFFFF wraps to 0. The RIFF too small for WAVE ends up with a size of 4 + 432 - 434 = 2.
  const std::vector<Case> cases = {
      {"24 bits", with([](Fmt& f) { f.bits = 24; })},
      {"32-bit float", with([](Fmt& f) { f.tag = 3, f.bits = 32; })},
      {"12 bits", with([](Fmt& f) { f.bits = 12; })},
      {"no channels", with([](Fmt& f) { f.channels = 0; })},
      {"six channels", with([](Fmt& f) { f.channels = 6; })},
      {"4 kHz", with([](Fmt& f) { f.rate = 4000; })},
      {"384 kHz", with([](Fmt& f) { f.rate = 384000; })},
      {"block alignment 3", with([](Fmt& f) { f.blockAlign = 3; })},
      {"byte rate that does not match", with([](Fmt& f) { f.byteRate = 1000; })},
      {"a compressed format", with([](Fmt& f) { f.tag = 2; })},
      {"extensible saying float", with([](Fmt& f) { f.tag = 0xFFFE, f.subTag = 3; })},
      {"extensible with padded bits", with([](Fmt& f) { f.tag = 0xFFFE, f.validBits = 12; })},
      {"a format chunk too short", Riff(Chunk("fmt ", kFmt.substr(8, 14)) + kData)},
      {"data before the format", Riff(kData + kFmt)},
      {"no data", Riff(kFmt)},
      {"no whole frame", Riff(kFmt + Chunk("data", "\x01\x02\x03"))},
      {"data past the end of the file", Riff(kFmt + Chunk("data", kSamples, 4000))},
      {"a LIST before the data that runs past the file",
       Riff(kFmt + Chunk("LIST", "INFO", 0x7FFFFFF0) + kData)},
      {"a LIST of 4 GB", Riff(kFmt + Chunk("LIST", "INFO", 0xFFFFFFFF) + kData)},
      {"RIFF larger than the file", Riff(kFmt + kData, 100)},
      {"RIFF too small to say WAVE",
       Riff(kFmt + kData, -static_cast<std::int64_t>(kFmt.size() + kData.size() + 2))},
      {"not RIFF", "RIFX" + Riff(kFmt + kData).substr(4)},
      {"not WAVE", Riff(kFmt + kData).replace(8, 4, "AVI ")},
      {"cut in the header", Riff(kFmt + kData).substr(0, 30)},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ezs::WaveInfo w;
    EXPECT_FALSE(Read(c.file, &w));
  }
}

// The file and memory entries read the same bytes alike; the header written
// for a library reads back as the format it was written from.
TEST(WaveFile, FileAndMemoryAgreeAndTheCanonicalHeaderReadsBack) {
  // The LIST body has 15 bytes, so both entries must also step over a pad byte to find the data.
  const std::string file =
      Riff(kFmt + Chunk("LIST", std::string("INFOISFT\x03\0\0\0abc", 15)) + kData);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  ezs::WaveInfo fromFile, fromMemory;
  // The stream still stands at its end after the write and is not rewound here, so the reader has
  // to do its own positioning.
  ASSERT_TRUE(ezs::ReadWaveHeader(f, &fromFile));
  std::fclose(f);
  ASSERT_TRUE(Read(file, &fromMemory));
  EXPECT_EQ(fromFile.dataOffset, fromMemory.dataOffset);
  EXPECT_EQ(fromFile.dataBytes, fromMemory.dataBytes);

  for (const auto& [channels, bits] : {std::pair{1, 8}, std::pair{2, 16}, std::pair{1, 16}}) {
    ezs::WaveInfo w;
    w.channels = channels;
    w.bits = bits;
    w.rate = 22050;
    w.blockAlign = channels * bits / 8;
    std::string out(ezs::kCanonicalHeaderBytes, '\0');
    ezs::CanonicalHeader(w, 6, reinterpret_cast<unsigned char*>(out.data()));
    // The header announces six data bytes, and they must really follow it, since data past the end
    // is refused.
    out += "\1\2\3\4\5\6";
    ezs::WaveInfo back;
    ASSERT_TRUE(Read(out, &back)) << channels << "x" << bits;
    EXPECT_EQ(back.channels, channels);
    EXPECT_EQ(back.bits, bits);
    EXPECT_EQ(back.rate, 22050);
    EXPECT_EQ(back.dataOffset, 44u);
    // Integer division rounds down to whole frames: stereo 16-bit gives 6 / 4 * 4 = 4, while the
    // two mono formats keep all 6.
    EXPECT_EQ(back.dataBytes, 6u / static_cast<unsigned>(w.blockAlign) * w.blockAlign);
  }
}

}  // namespace
