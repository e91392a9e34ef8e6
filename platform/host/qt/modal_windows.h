// Qt's own modal loops on the GUI thread (the folder chooser, a message box):
// run through here so that the end of the session can close them.
//
// Threading: GUI thread only.
#pragma once

#include <QDialog>

namespace host::qt {

// Runs `dialog` modally and returns its result; returns QDialog::Rejected at
// once, without showing it, once the session is ending.
int RunModal(QDialog& dialog);
// Rejects every dialog RunModal is running and closes an open popup menu;
// later dialogs return at once.
void EndModalWindows();

}  // namespace host::qt
