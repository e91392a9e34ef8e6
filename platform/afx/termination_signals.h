// Logout, a closed terminal and Ctrl+C close the program the way "Quit" does,
// whatever dialog or message box is open.
//
// Threading: call on the user-interface thread before any other thread
// starts, so that every thread inherits the blocked signals.
#pragma once

// SIGTERM, SIGHUP and SIGINT end the calling thread's modal loops and close
// its main window.
void AfxCloseMainWindowOnTerminationSignals();
