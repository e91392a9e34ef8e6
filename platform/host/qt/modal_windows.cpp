#include "platform/host/qt/modal_windows.h"

#include <QApplication>
#include <QPointer>
#include <vector>

namespace host::qt {
namespace {

bool g_ending = false;
std::vector<QPointer<QDialog>> g_running;

}  // namespace

int RunModal(QDialog& dialog) {
  if (g_ending) return QDialog::Rejected;
  g_running.emplace_back(&dialog);
  const int result = dialog.exec();
  std::erase_if(g_running, [&](const QPointer<QDialog>& running) {
    return running.isNull() || running.data() == &dialog;
  });
  return g_ending ? QDialog::Rejected : result;
}

void EndModalWindows() {
  g_ending = true;
  // A popup menu runs a loop of its own too; closing it ends that loop.
  for (int open = 0; open < 8; ++open) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
  }
  // Innermost first: each reject ends the loop of its own exec.
  for (auto it = g_running.rbegin(); it != g_running.rend(); ++it) {
    if (!it->isNull()) (*it)->reject();
  }
}

}  // namespace host::qt
