// Logout and Ctrl+C close the program the way "Quit" does.
//
// Threading: call on the user-interface thread before any other thread
// starts, so that every thread inherits the blocked signals.
#pragma once

// SIGTERM and SIGINT become a WM_CLOSE for the calling thread's main window.
void AfxCloseMainWindowOnTerminationSignals();
