/*
 * Checks how key codes relate to control characters, and how the second key of a two-key command
 * is reduced to one code however it is typed. The first two tests work on key codes alone; the
 * last supplies a key through a Crt's KeySource, so no input is needed.
 */
#include "ui/keys.h"

#include <gtest/gtest.h>

#include "ui/crt.h"
#include "ui/memory_backend.h"

namespace ui {
namespace {

TEST(Keys, ControlCharactersAreTheLowBytesOfTheCtrlLetters) {
  // Order matters: entry i is compared with the letter 'A' + i, so index 2 must hold kCtrlC.
  const uint8_t named[] = {kCtrlA, kCtrlB, kCtrlC, kCtrlD, kCtrlE, kCtrlF, kCtrlG, kCtrlH, kCtrlI,
                           kCtrlJ, kCtrlK, kCtrlL, kCtrlM, kCtrlN, kCtrlO, kCtrlP, kCtrlQ, kCtrlR,
                           kCtrlS, kCtrlT, kCtrlU, kCtrlV, kCtrlW, kCtrlX, kCtrlY, kCtrlZ};
  for (int i = 0; i < 26; ++i) EXPECT_EQ(named[i], KeyChar(CtrlKey(static_cast<char>('A' + i)))) << i;
  EXPECT_EQ(kTabChar, KeyChar(kKeyTab));
  EXPECT_EQ(kEnterChar, KeyChar(kKeyEnter));
  EXPECT_EQ(kEscChar, KeyChar(kKeyEsc));
  EXPECT_EQ(kDelChar, KeyChar(kKeyCtrlBackspace));
}

TEST(Keys, SecondKeyOfAPairCountsALetterInEitherCaseWithOrWithoutCtrl) {
  struct Case {
    KeyCode Key;
    KeyCode Second;
  };
  // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so a letter range one too wide fails
  // here.
  const Case cases[] = {
      {CharKey('s'), kCtrlS},    {CharKey('S'), kCtrlS},   {CtrlKey('S'), kCtrlS},
      {KeyCode{kCtrlS}, kCtrlS},                                                 // the character without a scan code
      {CharKey('a'), kCtrlA},    {CharKey('Z'), kCtrlZ},   {kKeyEnter, kCtrlM},  // Enter is Ctrl-M, as a second key too
      {kKeyTab, kCtrlI},         {CharKey('1'), '1'},                            // other characters stay themselves
      {CharKey('@'), '@'},       {CharKey('['), '['},      {kKeyEsc, kEscChar},
      {kKeyF1, kKeyF1},  // keys without a character keep their whole code
      {kKeyAltS, kKeyAltS},      {kMouseLeft, kMouseLeft},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondKey(c.Key), c.Second) << std::hex << c.Key;
  // No key without a character reads as a letter.
  for (int scan = 1; scan < 256; ++scan) {
    const KeyCode second = SecondKey(MakeKey(static_cast<uint8_t>(scan), 0));
    // Above 0xFF it cannot equal any 8-bit character, control or plain.
    EXPECT_TRUE(second > 0xFF) << scan;
  }
}

TEST(Keys, ReadSecondKeyReadsThroughTheKeySource) {
  MemoryBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  int reads = 0;
  // Counting calls shows that one read takes exactly one key.
  crt.KeySource = [&reads](Crt&) {
    ++reads;
    return CharKey('q');
  };
  EXPECT_EQ(ReadSecondKey(crt), kCtrlQ);
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace ui
