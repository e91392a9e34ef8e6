// The program's string table: prompts of commands, kept as resource data.
#pragma once

#include <span>

#include "platform/winapi/types.h"

struct StringTableEntry {
  UINT id;
  LPCSTR text;
};

std::span<const StringTableEntry> StringTable();
