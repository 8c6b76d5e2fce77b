// Web addresses, digests, Base64 and the clipboard. Golden digests are the published
// test vectors of RFC 1321 and FIPS 180-1.
#include <gtest/gtest.h>

#include <string>

#include "FileWorld.h"
#include "host/HostShell.h"

namespace {
using filetest::FileWorld;
using filetest::Real;

class OsTest : public FileWorld {};

TEST_F(OsTest, DigestsOfTextsAndFiles) {
  EXPECT_EQ(Text("md5_string_utf8", {Str("abc")}), "string 900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Text("md5_string_utf8", {Str("")}), "string d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Text("sha1_string_utf8", {Str("abc")}), "string a9993e364706816aba3e25717850c26c9cd0d89d");
  // Two bytes per character: "a\0b\0c\0".
  EXPECT_EQ(Text("md5_string_unicode", {Str("abc")}), "string ce1473cf80c6b3fda8e3dfc006adc315");
  // U+20AC is one unit (bytes AC 20); U+1F600 two: its low 16 bits, then the rest
  // (bytes 00 F6 01 00).
  EXPECT_EQ(Text("sha1_string_unicode", {Str("\xE2\x82\xAC")}), "string cb73f8a8dc63786596be419db0c652c9b70c9421");
  EXPECT_EQ(Text("md5_string_unicode", {Str("\xF0\x9F\x98\x80")}), "string 3a027bf5e5541e10f98dc576cc42b991");
  area.Write(Prog("abc.txt"), "abc");
  EXPECT_EQ(Text("md5_file", {Str("abc.txt")}), "string 900150983cd24fb0d6963f7d28e17f72");
  area.Write(Save("abc.txt"), "");  // the save area's file comes first
  EXPECT_EQ(Text("sha1_file", {Str("abc.txt")}), "string da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Text("md5_file", {Str("missing.txt")}), "string ");
}

TEST_F(OsTest, Base64) {
  EXPECT_EQ(Text("base64_encode", {Str("hello")}), "string aGVsbG8=");
  EXPECT_EQ(Text("base64_decode", {Str("aGVsbG8=")}), "string hello");
  EXPECT_EQ(Text("base64_decode", {Str("aGVs=bG8")}), "string hel");  // stops at '='
  EXPECT_EQ(Text("base64_decode", {Str("aGVsbA")}), "string hell");   // a partial group: one byte fewer
  EXPECT_EQ(Text("base64_decode", {Str("YQBi")}), "string a");       // a zero byte ends the text
}

TEST_F(OsTest, AddressesOpenOnlyForWebAndMail) {
  EXPECT_EQ(Text("url_open", {Str("https://example.org//a//b")}), "real 0");
  EXPECT_STREQ(Host_LastOpenedURL(), "https://example.org/a/b");
  EXPECT_EQ(Text("url_open_ext", {Str("mailto:a@b.c"), Str("_blank")}), "real 0");
  EXPECT_EQ(Text("url_open_full", {Str("HTTP:\\\\host\\x"), Str("_blank"), Str("")}), "real 0");
  EXPECT_STREQ(Host_LastOpenedURL(), "HTTP://host/x");
  for (const char* bad : {"javascript:alert(1)", "JavaScript:x", "FILE:/etc/passwd", "file:///x"}) {
    EXPECT_EQ(Error("url_open", {Str(bad)}), "Requested URI protocol is not supported.") << bad;
  }
  EXPECT_EQ(Text("url_open", {Str("ftp://host/x")}), "real 1");
  EXPECT_TRUE(Logged("OpenURL: "));
  const char* missing =
      "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.";
  EXPECT_EQ(Error("url_open", {Str("readme.txt")}), missing);
  EXPECT_EQ(Error("url_open", {Str("C:\\readme.txt")}), missing);  // a drive letter names a file
  area.Write(Save("readme.txt"), "x");
  EXPECT_EQ(Text("url_open", {Str("readme.txt")}), "real 1");  // files are not opened here
  EXPECT_EQ(Error("url_open", {Real(3)}), "Illegal argument type");
  EXPECT_EQ(Error("url_open", {Str("a"), Str("b")}), "Illegal argument count");
  EXPECT_EQ(Text("url_get_domain", {Real(0)}), "string localhost");
}

TEST_F(OsTest, ClipboardHoldsTextInMemoryWithoutADisplay) {
  EXPECT_EQ(Text("clipboard_has_text", {}), "bool 0");
  Call("clipboard_set_text", {Str("copied \xE2\x82\xAC")});
  EXPECT_EQ(Text("clipboard_has_text", {}), "bool 1");
  EXPECT_EQ(Text("clipboard_get_text", {}), "string copied \xE2\x82\xAC");
  Call("clipboard_set_text", {Str("")});
  EXPECT_EQ(Text("clipboard_has_text", {}), "bool 0");
  EXPECT_EQ(Text("clipboard_get_text", {}), "string ");
}

}  // namespace
