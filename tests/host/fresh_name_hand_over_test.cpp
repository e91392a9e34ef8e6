// Changes handed to a stand-in desktop in a real folder: whatever a change
// ends in (taken, refused, killed), every name the desktop may be showing
// stays, and what a killed run or a stray file left never stops a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/fresh_name_hand_over.h"
#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "wallpaper_test_support.h"

namespace host::qt {
namespace {

// What becomes of one change at the desktop.
enum class Outcome {
  Taken,
  // Refused, yet taken on some monitors (xfconf sets one after another) or
  // carried out after the call timed out.
  RefusedPartlyTaken,
  // Brelo killed after the new name was made, before the desktop heard of it
  // (a logout during swaybg's start-up wait).
  KilledBeforeHandOver,
  // Brelo killed while the desktop's call ran; the desktop carries it out.
  KilledDuringHandOver,
};

// Stands for Brelo ending at the hand-over: nothing after it in the change runs.
struct Killed {};

// A desktop that keeps what it shows by name, as desktops do.
class StandInDesktop {
 public:
  bool HandOver(const std::string& name, Outcome outcome) {
    m_handedOut.push_back(name);
    switch (outcome) {
      case Outcome::Taken:
        // Every monitor now shows it; the one taken before may still be read.
        m_before = m_taken;
        m_taken = name;
        m_showing = {name};
        return true;
      case Outcome::RefusedPartlyTaken:
        m_showing.insert(name);
        return false;
      case Outcome::KilledBeforeHandOver:
        throw Killed{};
      case Outcome::KilledDuringHandOver:
        m_showing.insert(name);
        throw Killed{};
    }
    return false;
  }

  // What some monitor shows, and the picture taken before the last one: the
  // desktop may still be reading either.
  std::set<std::string> InUse() const {
    std::set<std::string> names = m_showing;
    if (!m_before.empty()) names.insert(m_before);
    return names;
  }
  const std::vector<std::string>& HandedOut() const { return m_handedOut; }

 private:
  std::set<std::string> m_showing;
  std::string m_taken;
  std::string m_before;
  std::vector<std::string> m_handedOut;
};

class FreshNameFolder {
 public:
  FreshNameFolder() { Replace("picture 0"); }

  std::string Bitmap() const { return m_dir / "zidovarer.bmp"; }
  std::string operator/(const std::string& name) const { return m_dir / name; }
  const std::string& Path() const { return m_dir.path(); }

  // The converter's way: the whole new bitmap renamed over the old one.
  void Replace(const std::string& content) const {
    const std::string next = Bitmap() + ".next";
    std::ofstream(next, std::ios::binary) << content;
    std::filesystem::rename(next, Bitmap());
  }

  // One change as the worker makes it: a new picture, then its hand-over to
  // the desktop of `display`. False when the desktop refused or Brelo was
  // killed.
  bool Change(StandInDesktop& desktop, Outcome outcome, const std::string& display = ":0") {
    Replace("picture " + std::to_string(++m_pictures));
    try {
      return HandOverUnderFreshName(Bitmap(), display, [&](const std::string& name) {
        return desktop.HandOver(name, outcome);
      });
    } catch (const Killed&) {
      return false;
    }
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  wallpaper_test::TempDir m_dir;
  int m_pictures = 0;
};

void ExpectEveryNameInUseExists(const StandInDesktop& desktop, const std::string& when) {
  for (const std::string& name : desktop.InUse()) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name << " is gone " << when;
  }
}

// The names of the changes in `left` (by number from 0) are those the folder
// still holds, and no others.
void ExpectNamesLeft(const FreshNameFolder& folder, const std::vector<std::string>& handedOut,
                     const std::set<std::size_t>& left) {
  std::vector<std::string> expected;
  for (const std::size_t change : left) expected.push_back(handedOut.at(change));
  EXPECT_EQ(WallpaperCopyNamesInFolder(folder.Bitmap()), expected);
}

// A sequence of changes (each an Outcome, or a DisplayChange where two
// displays take part) and what the folder holds after it.
template <typename Change>
struct SequenceCase {
  const char* name;
  std::vector<Change> changes;
  // The changes (by number from 0) whose names the folder still holds.
  std::set<std::size_t> namesLeft;
};

template <typename Change>
void PrintTo(const SequenceCase<Change>& c, std::ostream* out) {
  *out << c.name;
}

class ChangeSequenceTest : public testing::TestWithParam<SequenceCase<Outcome>> {};

// After each change every name the desktop may show or still read exists;
// names the desktop is done with go once a later change is taken.
TEST_P(ChangeSequenceTest, NamesTheDesktopMayShowStay) {
  FreshNameFolder folder;
  StandInDesktop desktop;
  for (std::size_t i = 0; i < GetParam().changes.size(); ++i) {
    const Outcome outcome = GetParam().changes[i];
    EXPECT_EQ(folder.Change(desktop, outcome), outcome == Outcome::Taken) << "change " << i;
    ExpectEveryNameInUseExists(desktop, "after change " + std::to_string(i));
  }
  ExpectNamesLeft(folder, desktop.HandedOut(), GetParam().namesLeft);
}

using enum Outcome;
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ChangeSequenceTest,
    testing::ValuesIn(std::vector<SequenceCase<Outcome>>{
        {"EveryChangeTaken", {Taken, Taken, Taken, Taken}, {2, 3}},
        {"KilledBeforeHandOverThenRefused", {Taken, KilledBeforeHandOver, RefusedPartlyTaken}, {0, 1, 2}},
        {"KilledBeforeHandOverThenTaken", {Taken, KilledBeforeHandOver, Taken}, {0, 2}},
        {"KilledTwiceThenTaken", {Taken, KilledBeforeHandOver, KilledBeforeHandOver, Taken}, {0, 3}},
        {"KilledDuringHandOverThenRefused", {Taken, KilledDuringHandOver, RefusedPartlyTaken}, {0, 1, 2}},
        {"RefusedPartlyTaken", {Taken, RefusedPartlyTaken}, {0, 1}},
        {"RefusedTwiceThenTaken", {Taken, RefusedPartlyTaken, RefusedPartlyTaken, Taken}, {0, 3}},
        {"RefusedFirstOfAll", {RefusedPartlyTaken, Taken, Taken}, {1, 2}},
    }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One change of a two-display sequence: whose, and what its desktop did.
struct DisplayChange {
  std::size_t display;
  Outcome outcome;
};

class TwoDisplaysTest : public testing::TestWithParam<SequenceCase<DisplayChange>> {};

// Two Brelos of one user on two displays share the folder, one change at a
// time: whatever order their changes come in and however each ends, every
// name either desktop may show or still read exists after each change; each
// display's names it is done with go with its own next change taken.
TEST_P(TwoDisplaysTest, NeitherTouchesWhatTheOtherMayShow) {
  FreshNameFolder folder;
  std::array<StandInDesktop, 2> desktops;
  const std::array<std::string, 2> displays = {":0", "wayland:wayland-1"};
  std::vector<std::string> handedOut;
  for (std::size_t i = 0; i < GetParam().changes.size(); ++i) {
    const auto [display, outcome] = GetParam().changes[i];
    EXPECT_EQ(folder.Change(desktops[display], outcome, displays[display]), outcome == Outcome::Taken)
        << "change " << i;
    handedOut.push_back(desktops[display].HandedOut().back());
    for (std::size_t shown = 0; shown < displays.size(); ++shown) {
      ExpectEveryNameInUseExists(desktops[shown], "on " + displays[shown] + " after change " + std::to_string(i));
    }
  }
  ExpectNamesLeft(folder, handedOut, GetParam().namesLeft);
}

constexpr std::size_t kFirst = 0;
constexpr std::size_t kSecond = 1;
INSTANTIATE_TEST_SUITE_P(
    Orders, TwoDisplaysTest,
    testing::ValuesIn(std::vector<SequenceCase<DisplayChange>>{
        {"TakingTurns",
         {{kFirst, Taken}, {kSecond, Taken}, {kFirst, Taken}, {kSecond, Taken}, {kFirst, Taken}},
         {1, 2, 3, 4}},
        {"OneDisplayTwiceInARow", {{kFirst, Taken}, {kSecond, Taken}, {kFirst, Taken}, {kFirst, Taken}}, {1, 2, 3}},
        {"SecondDisplayJoinsLate",
         {{kFirst, Taken}, {kFirst, Taken}, {kFirst, Taken}, {kSecond, Taken}, {kSecond, Taken}},
         {1, 2, 3, 4}},
        {"OtherRefusedButPartlyTaken",
         {{kFirst, Taken}, {kSecond, RefusedPartlyTaken}, {kFirst, Taken}, {kFirst, Taken}},
         {1, 2, 3}},
        {"OtherKilledDuringHandOver",
         {{kSecond, Taken}, {kFirst, Taken}, {kFirst, KilledDuringHandOver}, {kSecond, Taken}, {kSecond, Taken}},
         {1, 2, 3, 4}},
        {"OtherKilledDuringHandOverThenTakes",
         {{kFirst, Taken}, {kSecond, KilledDuringHandOver}, {kFirst, Taken}, {kSecond, Taken}, {kSecond, Taken}},
         {0, 2, 3, 4}},
    }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The record of an earlier version, which knew one display: its name is what
// the first display to change showed, so that change tidies the folder and
// keeps it; the next one lets it go.
TEST(EarlierVersionsRecord, NamesWhatTheFirstDisplayToChangeShowed) {
  FreshNameFolder folder;
  std::ofstream(folder / "zidovarer-100.bmp") << "on show";
  std::ofstream(folder / "zidovarer-50.bmp") << "shown long ago";
  std::ofstream(folder / "zidovarer.on-show") << "zidovarer-100.bmp\n";
  StandInDesktop desktop;
  ASSERT_TRUE(folder.Change(desktop, Outcome::Taken));
  EXPECT_EQ(WallpaperCopyNamesInFolder(folder.Bitmap()),
            (std::vector<std::string>{folder / "zidovarer-100.bmp", desktop.HandedOut()[0]}));
  ASSERT_TRUE(folder.Change(desktop, Outcome::Taken));
  EXPECT_EQ(WallpaperCopyNamesInFolder(folder.Bitmap()), desktop.HandedOut());
}

struct StrayCase {
  const char* name;
  const char* file;
  bool ours;  // one of the program's names, which the clean-up takes away
};

void PrintTo(const StrayCase& c, std::ostream* out) { *out << c.name; }

class StrayNameTest : public testing::TestWithParam<StrayCase> {};

// A stray file among the names, seventeen changes: each one taken under a
// fresh name the clean-up still knows, and the folder as small as ever.
TEST_P(StrayNameTest, NeverStopsAChangeNorTheCleanUp) {
  FreshNameFolder folder;
  std::ofstream(folder / GetParam().file) << "stray";
  StandInDesktop desktop;
  constexpr int kChanges = 17;
  for (int change = 0; change < kChanges; ++change) {
    ASSERT_TRUE(folder.Change(desktop, Outcome::Taken)) << "change " << change;
    const std::vector<std::string> known = WallpaperCopyNamesInFolder(folder.Bitmap());
    EXPECT_NE(std::find(known.begin(), known.end(), desktop.HandedOut().back()), known.end())
        << desktop.HandedOut().back() << " not known as a desktop name";
  }
  const std::vector<std::string>& handedOut = desktop.HandedOut();
  EXPECT_EQ(WallpaperCopyNamesInFolder(folder.Bitmap()),
            (std::vector<std::string>{handedOut[kChanges - 2], handedOut[kChanges - 1]}));
  EXPECT_EQ(folder.Files().contains(GetParam().file), !GetParam().ours);
  EXPECT_EQ(std::set<std::string>(handedOut.begin(), handedOut.end()).size(), handedOut.size())
      << "a name handed out twice";
}

INSTANTIATE_TEST_SUITE_P(
    Strays, StrayNameTest,
    testing::ValuesIn(std::vector<StrayCase>{
        {"StampFarBeyondTheClock", "zidovarer-9999999999999999999.bmp", true},
        {"StampOfTheLargestNumber", "zidovarer-18446744073709551615.bmp", false},
        {"StampBeyondEveryNumber", "zidovarer-99999999999999999999.bmp", false},
        {"NotAStamp", "zidovarer-12a.bmp", false},
        {"EarlierVersionsName", "zidovarer-a.bmp", true},
    }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct LeftoverCase {
  const char* name;
  const char* file;
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.name; }

class KilledCopyTest : public testing::TestWithParam<LeftoverCase> {};

// What a run killed mid-copy left, in a folder that cannot hold hard links,
// goes with the next change taken.
TEST_P(KilledCopyTest, LeftoverGoesWithTheCleanUp) {
  FreshNameFolder folder;
  StandInDesktop desktop;
  ASSERT_TRUE(folder.Change(desktop, Outcome::Taken));
  std::ofstream(folder / GetParam().file) << "half a pict";
  ASSERT_TRUE(folder.Change(desktop, Outcome::Taken));
  EXPECT_FALSE(folder.Files().contains(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, KilledCopyTest,
    testing::ValuesIn(std::vector<LeftoverCase>{
        // The whole-file writer of earlier versions: the name and six random characters.
        {"EarlierVersionsWriter", "zidovarer-1765761072123456.bmp.Ab3xZ9"},
        {"ThisVersionsHalfWrittenName", "zidovarer-1765761072123457.bmp.part"},
    }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace host::qt
