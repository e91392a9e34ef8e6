/*
 * Defines the shared settings and their event, null until assigned elsewhere.
 */
#include "rotation/shared_settings.h"

SharedText g_imageDirectory;
std::atomic<LONG> g_rotateMinutes{0};
HANDLE g_settingsChanged = nullptr;
