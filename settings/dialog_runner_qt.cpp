#include "settings/dialog_runner_qt.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "app/main_frame.h"
#include "settings/data_exchange_qt.h"

namespace {
DialogScript& Script() {
  static DialogScript script;
  return script;
}
}  // namespace

DialogScript SetDialogScript(DialogScript script) {
  DialogScript previous = Script();
  Script() = std::move(script);
  return previous;
}

int RunModalDialog(QDialog& dialog) {
  // A dialog on the data exchange selects again once its controls are loaded.
  SelectOpeningText(dialog);
  if (!Script()) return dialog.exec();
  dialog.show();
  int result = Script()(dialog);
  dialog.hide();
  return result;
}

QWidget* DialogOwner() { return g_pMainFrame; }

QHBoxLayout* OkCancelRow(QDialog* dlg, bool withCancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), dlg);
  ok->setDefault(true);
  row->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
  if (withCancel) {
    auto* cancel = new QPushButton(QString::fromUtf16(u"キャンセル"), dlg);
    cancel->setAutoDefault(false);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
  }
  return row;
}

int LineEditWidthFor(const QLineEdit* edit, const QString& text) {
  const QFontMetrics fm = edit->fontMetrics();
  // The usual width is room for 17 "x"; what the frame, the margins and the
  // style add to that is added to the text's own width.
  const int usual = edit->sizeHint().width();
  const int around = usual - 17 * fm.horizontalAdvance(u'x');
  const int bearings = std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing());
  const int cursor = 1;
  return std::max(usual, fm.horizontalAdvance(text) + bearings + cursor + around);
}
