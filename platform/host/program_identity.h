// Who the program is, as the desktop and the user's files know it. The
// program makes one record and hands it down at start-up, before anything
// below it names itself to the user, the desktop or the file system; the
// platform (the stand-in and the host) spells no program's name of its own.
//
// Threading: installed once, on the main thread, before other threads start;
// read from any thread afterwards.
#pragma once

namespace host {

struct ProgramIdentity {
  const char* displayName;   // in messages to the user and as the desktop's application name
  const char* reverseDnsId;  // session bus names, interface and object path
  const char* fileName;      // folders, lock files, connection names, lines on stderr
  const char* settingsKey;   // the registry key under HKEY_CURRENT_USER that holds the settings
};

// Hands the record down; it is copied, its texts must live as long as the process.
void InstallIdentity(const ProgramIdentity& identity);
// The installed record; asking before one was installed is a programming error.
const ProgramIdentity& Identity();

}  // namespace host
