/*
 * Tests a path against a fixed allow-list, one character at a time.
 */
#include "platform/host/qt/wallpaper/setters/plain_path.h"

#include <algorithm>
#include <string_view>

namespace host::qt {
namespace {

constexpr std::string_view kPlainPunctuation = "/._-+@%=:";

bool IsPlainPathCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kPlainPunctuation.find(c) != std::string_view::npos;
}

}  // namespace

bool IsPlainAbsolutePath(const std::string& path) {
  // Bytes of a multi-byte UTF-8 character match none of the ASCII ranges and fail; an empty path
  // fails at the leading slash.
  return path.starts_with('/') && std::ranges::all_of(path, IsPlainPathCharacter);
}

}  // namespace host::qt
