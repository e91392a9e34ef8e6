// STRINGTABLE
#include "res/string_table.h"

namespace {

constexpr StringTableEntry kStrings[] = {
    {32773, "Change settings like directory for files, rotate time, etc."},
    {57665 /* ID_APP_EXIT */, "Quit the application"},
};

}  // namespace

// The array and its literals have static storage, so the returned span stays valid throughout the
// run.
std::span<const StringTableEntry> StringTable() { return kStrings; }
