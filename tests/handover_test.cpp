/*
 * Checks the text that carries waiting keys, the window placement and the speak flag from one
 * program to the next. Encoding and decoding must give back the same values, malformed text must
 * yield empty fields, and the environment variable holding the text must be used up by the first
 * read.
 */
#include "platform/Handover.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace poplab::platform;

namespace {

TEST(Handover, KeysAndWindowGoAlongUnchanged) {
  Handover h;
  // Covers a two-byte key with a leading zero and a byte above 127.
  h.keys = {"2", " ", std::string("\0\x3B", 2), "\xA0", "\r"};
  h.window = WindowPlacement{-20, 35, 1280, 960, true};
  const Handover back = decodeHandover(encodeHandover(h));
  EXPECT_EQ(back.keys, h.keys);
  ASSERT_TRUE(back.window);
  EXPECT_EQ(back.window->x, -20);
  EXPECT_EQ(back.window->y, 35);
  EXPECT_EQ(back.window->width, 1280);
  EXPECT_EQ(back.window->height, 960);
  EXPECT_TRUE(back.window->fullscreen);
  EXPECT_FALSE(back.speak);
  EXPECT_TRUE(decodeHandover(encodeHandover(Handover{})).keys.empty());
  h.speak = true;
  EXPECT_TRUE(decodeHandover(encodeHandover(h)).speak);
  EXPECT_EQ(decodeHandover(encodeHandover(h)).keys, h.keys);
  // Only the exact value 1 under version v1 turns speech on.
  for (const char* other : {"v1;speak=0", "v1;speak=yes", "v1;speak", "v2;speak=1"})
    EXPECT_FALSE(decodeHandover(other).speak) << other;
}

TEST(Handover, AnythingMalformedIsIgnored) {
  struct Case {
    const char* text;
    std::size_t keys;
    bool window;
  };
  // Keys are hex byte codes, so 32 is the key "2". Keys and window are judged apart: a bad window
  // leaves the keys standing, and an unknown trailing part spoils neither.
  const Case cases[] = {
      {"", 0, false},
      {"v2;keys=32", 0, false},     // unknown version
      {"v1;keys=32,zz", 0, false},  // a bad key spoils the list
      {"v1;keys=0000", 0, false},   // code 0 without a scan code
      {"v1;keys=00", 0, false},
      {"v1;keys=323", 0, false},
      {"v1;keys=32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32", 0, false},  // 16 keys
      {"v1;keys=32;window=1,2,3", 1, false},
      {"v1;keys=32;window=1,2,99999,480,0", 1, false},  // out of range
      {"v1;keys=32;window=1,2,640,480,2", 1, false},
      {"v1;window=1,2,640,480,0x", 0, false},
      {"v1;window=+1,2,640,480,0", 0, false},
      {"v1;keys=32;window=10,20,640,480,0;junk", 1, true},
  };
  for (const auto& c : cases) {
    const Handover h = decodeHandover(c.text);
    EXPECT_EQ(h.keys.size(), c.keys) << c.text;
    EXPECT_EQ(h.window.has_value(), c.window) << c.text;
  }
  // Every pair "33" is a valid key; the sheer amount, a thousand of them, empties the list.
  EXPECT_TRUE(decodeHandover("v1;keys=" + std::string(2000, '3')).keys.empty());
}

TEST(Handover, IsTakenFromTheEnvironmentOnce) {
  setenv(kHandoverVariable, "v1;keys=31", 1);
  EXPECT_EQ(takeHandoverFromEnvironment().keys, std::vector<std::string>{"1"});
  // The variable is gone after the first take, so the second finds nothing and the keys cannot
  // arrive twice.
  EXPECT_EQ(std::getenv(kHandoverVariable), nullptr);
  EXPECT_TRUE(takeHandoverFromEnvironment().keys.empty());
}

}  // namespace
