// The program's version record, kept as resource data.
#pragma once

#include "platform/winapi/types.h"

struct VersionRecord {
  WORD fileVersion[4];
  WORD productVersion[4];
  LPCSTR fileVersionText;
  LPCSTR productVersionText;
  LPCSTR fileDescription;
  LPCSTR comments;
  LPCSTR productName;
};

const VersionRecord& ProgramVersion();
