// The registry store's contents and their text form.
//
// The text reads like this:
//   # <Program> registry of the current user. ...
//   [HKEY_CURRENT_USER\SOFTWARE\<Vendor>\<Program>]
//   "Image Directory"="/home/user/Pictures"
//   "Rotate Time"=dword:0000000a
//   # end
// Names and texts are quoted; backslash, quote and control bytes are escaped
// (\\ \" \n \r \t \xHH), bytes from 0x80 up are kept as they are, so UTF-8
// reads naturally. The closing "# end" line tells a whole file from a cut one.
// What a hand edit leaves is read as well: a byte order mark, CR LF line
// ends, blank lines and comments anywhere (after the end mark too), and a last
// line without its line end.
//
// Threading: plain values and pure functions; any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/winapi/types.h"

namespace winapi::registry_store {

struct Value {
  std::string name;  // as first written
  DWORD type = 0;    // REG_SZ or REG_DWORD
  // REG_SZ: the text and its terminating zero byte; REG_DWORD: 4 bytes in host order.
  std::string bytes;
};

struct Key {
  std::string path;                     // below HKEY_CURRENT_USER, case as first created
  std::map<std::string, Value> values;  // by case-folded name
};

// Keys by case-folded path; "" is HKEY_CURRENT_USER itself.
struct Store {
  std::map<std::string, Key> keys;
};

// Names compare without regard to ASCII letter case, as the platform's do.
std::string FoldCase(std::string_view name);

// A key path is names joined by "\\"; a name is not empty and holds no
// control byte. "" is the root.
bool IsValidKeyPath(std::string_view path);

std::string Serialise(const Store& store);
// Nothing for text that is damaged or cut short.
std::optional<Store> Parse(std::string_view text);

}  // namespace winapi::registry_store
