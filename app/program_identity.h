// The program's names, handed to the platform at start-up.
#pragma once

#include "platform/host/program_identity.h"

inline constexpr host::ProgramIdentity kBreloIdentity{
    .displayName = "Brelo",
    .reverseDnsId = "com.quorvane.Brelo",
    .fileName = "brelo",
    .settingsKey = "SOFTWARE\\Quorvane\\Brelo",
};
