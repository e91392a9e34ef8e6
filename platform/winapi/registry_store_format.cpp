/*
 * Turns the registry store into text and back. Serialise writes a comment header, a bracketed
 * section for each key with its values below, and an end line. Parse looks for the end line first,
 * then reads the lines before it in order, attaching each value to the section above it. One line
 * that cannot be read fails the whole parse, so a file understood only in part is not taken for a
 * store. Keys and values are looked up by their folded names, while the original spelling is kept
 * beside them for writing.
 */
#include "platform/winapi/registry_store_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/program_identity.h"
#include "platform/winapi/registry.h"

namespace winapi::registry_store {
namespace {

// The leading '#' makes Parse skip it, so the wording may change as long as it stays on one line.
std::string Header() {
  const std::string name = host::Identity().displayName;
  return "# " + name + " registry of the current user. " + name +
         " replaces this file whole on every change; the last line marks a complete file.";
}

// A comment by its form too, so EndMark has to test for it before it passes over comments.
constexpr std::string_view kEndLine = "# end";
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Takes an unsigned byte: as a signed char, a UTF-8 byte from 0x80 up would be negative and count
// as below 0x20.
bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of TakeQuoted. Escaping line breaks and other control bytes keeps each value on one
// line, which the line-based parser relies on; bytes from 0x80 up pass unchanged.
void AppendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (IsControlByte(byte)) {
          // Room for a backslash, 'x', two digits and the terminating zero: byte 0x01 becomes
          // \x01.
          char escaped[5];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Reads a quoted text at the start of `line`, removing it from `line`.
std::optional<std::string> TakeQuoted(std::string_view& line) {
  if (line.empty() || line.front() != '"') return std::nullopt;
  std::string text;
  std::size_t at = 1;
  while (at < line.size()) {
    const char c = line[at++];
    if (c == '"') {
      // Both quotes go as well, so the caller continues at what follows: '=' after a name, nothing
      // after a text value.
      line.remove_prefix(at);
      return text;
    }
    // A raw control byte, a tab included, is refused; the writer emits these only as escapes.
    if (IsControlByte(static_cast<unsigned char>(c))) return std::nullopt;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (at >= line.size()) return std::nullopt;
    switch (line[at++]) {
      case '\\':
        text += '\\';
        break;
      case '"':
        text += '"';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'x': {
        // Exactly two digits belong to the escape: \x41 gives 4 * 16 + 1 = 65, the letter 'A'.
        if (at + 2 > line.size()) return std::nullopt;
        const int high = HexDigitValue(line[at]);
        const int low = HexDigitValue(line[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        text += static_cast<char>(high * 16 + low);
        at += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;  // no closing quote
}

std::optional<std::string> ParseDwordBytes(std::string_view digits) {
  // Eight hex digits fill 32 bits, so the number cannot overflow. Fewer are accepted: "1f" is 31.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  // The bytes are in the machine's own order, the form in which registry callers pass a DWORD and
  // in which AppendValue reads it.
  std::string bytes(sizeof number, '\0');
  std::memcpy(bytes.data(), &number, sizeof number);
  return bytes;
}

// `"name"="text"` or `"name"=dword:hex`.
std::optional<Value> ParseValueLine(std::string_view line) {
  Value value;
  auto name = TakeQuoted(line);
  if (!name || line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  value.name = std::move(*name);
  if (line.starts_with(kDwordPrefix)) {
    auto bytes = ParseDwordBytes(line.substr(kDwordPrefix.size()));
    if (!bytes) return std::nullopt;
    value.type = REG_DWORD;
    value.bytes = std::move(*bytes);
    return value;
  }
  auto text = TakeQuoted(line);
  if (!text || !line.empty()) return std::nullopt;
  value.type = REG_SZ;
  // Puts back the zero byte that AppendValue leaves out of the file, so the text reads back
  // terminated.
  value.bytes = std::move(*text) + '\0';
  return value;
}

// `[HKEY_CURRENT_USER\path]`: the key's path below the root.
std::optional<std::string> ParseSectionLine(std::string_view line) {
  // Only the last ']' closes the section, so a key name may contain one.
  if (line.size() < 2 || line.back() != ']') return std::nullopt;
  std::string_view full = line.substr(1, line.size() - 2);
  if (FoldCase(full.substr(0, kRootName.size())) != FoldCase(kRootName)) return std::nullopt;
  full.remove_prefix(std::min(full.size(), kRootName.size()));
  if (full.empty()) return std::string();
  // The root name must end here or be followed by a backslash, so "HKEY_CURRENT_USERX" is refused.
  if (full.front() != '\\' || !IsValidKeyPath(full.substr(1))) return std::nullopt;
  return std::string(full.substr(1));
}

void AppendValue(std::string& out, const Value& value) {
  AppendQuoted(out, value.name);
  out += '=';
  if (value.type == REG_DWORD) {
    std::uint32_t number = 0;
    // Fewer than four bytes are completed with zeros and more are cut to four, so the copy stays
    // in bounds.
    std::memcpy(&number, value.bytes.data(), std::min(value.bytes.size(), sizeof number));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(number));
    out += kDwordPrefix;
    out += hex;
  } else {
    std::string_view text = value.bytes;
    // Only one zero byte goes, the one the parser adds again; any before it are written as \x00.
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    AppendQuoted(out, text);
  }
  out += '\n';
}

// The lines as an editor may have left them: without a byte order mark, with
// CR LF or LF line ends, the last one with or without its line end.
std::vector<std::string_view> ReadableLines(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a line feed `end` is npos, and substr takes all that is left.
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

bool IsBlankOrComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
  const std::size_t last = line.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
}

// The index of the end mark, after which only blank lines and comments may
// stand. A file that the program's own write left cut short has no end mark.
std::optional<std::size_t> EndMark(const std::vector<std::string_view>& lines) {
  // The decrement sits in the condition, so the body sees size - 1 down to 0 and the unsigned
  // index is not used after wrapping.
  for (std::size_t at = lines.size(); at-- > 0;) {
    if (WithoutTrailingBlanks(lines[at]) == kEndLine) return at;
    if (!IsBlankOrComment(lines[at])) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Folds ASCII letters only, whatever the locale. Names that differ in the case of another letter
// stay different names.
std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// An empty path is valid and means the key itself. Otherwise no name may be empty: "a\b" passes,
// while "\a" and "a\" fail.
bool IsValidKeyPath(std::string_view path) {
  if (path.empty()) return true;
  std::size_t nameLength = 0;
  for (char c : path) {
    if (c == '\\') {
      if (nameLength == 0) return false;
      nameLength = 0;
    } else if (IsControlByte(static_cast<unsigned char>(c))) {
      return false;
    } else {
      ++nameLength;
    }
  }
  return nameLength > 0;
}

std::string Serialise(const Store& store) {
  std::string out = Header();
  out += '\n';
  for (const auto& [folded, key] : store.keys) {
    out += "\n[";
    out += kRootName;
    // The root key has an empty path and is written without a backslash.
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const auto& [foldedName, value] : key.values) AppendValue(out, value);
  }
  out += '\n';
  out += kEndLine;
  out += '\n';
  return out;
}

std::optional<Store> Parse(std::string_view text) {
  std::vector<std::string_view> lines = ReadableLines(text);
  const auto end = EndMark(lines);
  if (!end) return std::nullopt;
  lines.resize(*end);

  Store store;
  Key* current = nullptr;
  for (std::string_view line : lines) {
    if (IsBlankOrComment(line)) continue;
    // Empty lines were skipped above, so front() is valid. An indented '[' is not a section and
    // fails as a value line.
    if (line.front() == '[') {
      auto path = ParseSectionLine(line);
      if (!path) return std::nullopt;
      // A section that appears twice is merged into one key, spelled as it was first.
      auto [entry, added] = store.keys.try_emplace(FoldCase(*path));
      if (added) entry->second.path = std::move(*path);
      current = &entry->second;
      continue;
    }
    auto value = ParseValueLine(line);
    // A value before the first section belongs to no key and fails the parse.
    if (!value || current == nullptr) return std::nullopt;
    // Folded before the move below takes the name away. When a name repeats within a key, the
    // later line wins.
    const std::string folded = FoldCase(value->name);
    current->values.insert_or_assign(folded, std::move(*value));
  }
  return store;
}

}  // namespace winapi::registry_store
