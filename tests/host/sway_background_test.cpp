// The command that hands the picture to sway: only a path that sway's command
// parser and its shell-word expansion read as it is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/host/qt/wallpaper/setters/sway_background.h"

namespace host::qt {
namespace {

struct CommandCase {
  const char* path;
  std::optional<std::string> command;
};

class SwayCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SwayCommand, PassesOnlyPlainPaths) {
  EXPECT_EQ(SwayBackgroundCommand(GetParam().path), GetParam().command) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    SwayBackground, SwayCommand,
    ::testing::Values(
        CommandCase{"/home/ana/.local/share/brelo/zidovarer-a.bmp",
                    "output * bg /home/ana/.local/share/brelo/zidovarer-a.bmp fill"},
        CommandCase{"/run/user/1000/x+y@z%1=2:3_4-5.bmp", "output * bg /run/user/1000/x+y@z%1=2:3_4-5.bmp fill"},
        CommandCase{"zidovarer-a.bmp", std::nullopt},                        // relative
        CommandCase{"/home/ana b/zidovarer-a.bmp", std::nullopt},            // two words
        CommandCase{"/home/a;exec rm -rf ~/x.bmp", std::nullopt},            // a second command
        CommandCase{"/home/a,exec touch x/z.bmp", std::nullopt},             // the same, sway's other separator
        CommandCase{"/home/$(touch x)/z.bmp", std::nullopt},                 // command substitution
        CommandCase{"/home/`touch x`/z.bmp", std::nullopt},
        CommandCase{"/home/$HOME/z.bmp", std::nullopt},                      // a variable
        CommandCase{"/home/\"a\"/z.bmp", std::nullopt},                      // quotes
        CommandCase{"/home/'a'/z.bmp", std::nullopt},
        CommandCase{"/home/a\\b/z.bmp", std::nullopt},                       // an escape
        CommandCase{"/home/a*/z.bmp", std::nullopt},                         // a pattern
        CommandCase{"/home/~a/z.bmp", std::nullopt},
        CommandCase{"/home/a\nexit/z.bmp", std::nullopt},                    // a new line
        CommandCase{"/home/\xc3\xa1na/z.bmp", std::nullopt}));               // beyond ASCII: left to swaybg

}  // namespace
}  // namespace host::qt
