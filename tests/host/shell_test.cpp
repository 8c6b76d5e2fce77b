// The machine key and the address opener of the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/HostShell.h"

namespace {
TEST(HostShellTest, TheMachineKeyIsAStableHashThatNeverShowsTheId) {
  const std::string key = Host_MachineKey();
  EXPECT_EQ(key, Host_MachineKey());
  std::ifstream file("/etc/machine-id");
  std::string id;
  if (!(file >> id)) GTEST_SKIP() << "no machine id here";
  ASSERT_EQ(key.size(), 32u);
  for (char c : key) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << key;
  EXPECT_EQ(id.find(key), std::string::npos);
  EXPECT_EQ(key.find(id.substr(0, 8)), std::string::npos);
}

TEST(HostShellTest, HeadlessAddressesAreRememberedNotOpened) {
  Host_ClipboardReset();
  EXPECT_EQ(Host_OpenURL("https://example.org/x", true), 0);
  EXPECT_STREQ(Host_LastOpenedURL(), "https://example.org/x");
  // Whatever the display, only web and mail addresses are handed on.
  for (const char* refused : {"file:///etc/passwd", "javascript:x", "ftp://h/x", "", "http"}) {
    EXPECT_EQ(Host_OpenURL(refused, false), 1) << refused;
  }
  EXPECT_STREQ(Host_LastOpenedURL(), "https://example.org/x");
}
}  // namespace
