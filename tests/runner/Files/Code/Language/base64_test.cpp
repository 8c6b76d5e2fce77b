// Base64 on caller buffers.
#include <cstring>
#include <string>

#include "Files/Code/Base64.h"
#include "LangWorld.h"

namespace {
using Base64Test = LangWorld;

std::string Encode(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '#');
  base64_encode(bytes.data(), (int)bytes.size(), out.data(), (int)out.size());
  return out.c_str();
}

std::string Decode(const char* text, int destSize = 64, bool terminate = false) {
  std::string out((size_t)destSize, '#');
  int n = base64_decode(text, destSize, out.data(), terminate);
  return out.substr(0, (size_t)n);
}

TEST_F(Base64Test, KnownEncodings) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
               {"\xff\xfe\xfd", "//79"}, {"Man is", "TWFuIGlz"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.bytes), c.text);
    EXPECT_EQ(Decode(c.text), c.bytes);
    EXPECT_EQ(Base64_DecodedLength(c.text), (int)std::strlen(c.bytes)) << c.text;
  }
}

TEST_F(Base64Test, RoundTripsEveryByteAndLength) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += (char)i;
  for (size_t n = 0; n <= all.size(); n += 37) {
    std::string part = all.substr(0, n);
    std::string text = Encode(part);
    EXPECT_EQ(Decode(text.c_str(), 300), part) << n;
  }
}

TEST_F(Base64Test, DestinationSizes) {
  char out[40];
  std::memset(out, '#', sizeof(out));
  unsigned char twenty[20] = {};
  // 20 bytes need 28 characters and the zero.
  EXPECT_EQ(Raised([&] { base64_encode(twenty, 20, out, 28); }),
            "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 28, buffer size 28\n");
  EXPECT_EQ(out[0], '#') << "nothing written on refusal";
  base64_encode(twenty, 20, out, 29);
  EXPECT_EQ(std::strlen(out), 28u);
  EXPECT_EQ(out[29], '#');

  // Encoding nothing writes only the terminator.
  out[0] = '#';
  base64_encode(twenty, 0, out, 1);
  EXPECT_EQ(out[0], 0);

  // Decoding never writes past the destination; terminate keeps one byte for the zero.
  char small[4];
  std::memset(small, '#', sizeof(small));
  EXPECT_EQ(base64_decode("YWJjZGVm", 3, small, true), 2);
  EXPECT_EQ(std::string(small, 3), std::string("ab\0", 3));
  EXPECT_EQ(small[3], '#');
  EXPECT_EQ(base64_decode("YWJj", 0, small, true), 0);
}

TEST_F(Base64Test, DecodingStopsAtFillOrForeignCharacters) {
  EXPECT_EQ(Decode("YWI="), "ab");
  EXPECT_EQ(Base64_DecodedLength("YWI="), 2);
  EXPECT_EQ(Decode("YWJj ZGVm"), "abc") << "everything after a blank is ignored";
  EXPECT_EQ(Decode("YWJ"), "ab") << "a final group of three gives two bytes";
  EXPECT_EQ(Decode("Y"), "") << "a lone character gives nothing";
  EXPECT_EQ(Decode("YWJj", 16, true), "abc");
}
}  // namespace
