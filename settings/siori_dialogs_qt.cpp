/*
 * Implements the bookmark (しおり) dialogs and the three commands that run them: RegisterSiori names,
 * renames or deletes the bookmark of the current node, JumpToSiori moves to a chosen bookmark, and
 * EditSiori deletes bookmarks from the whole list. Each command builds its dialog and runs it
 * through RunModalDialog. Afterwards it acts on g_Record, saving an undo point and refreshing the
 * views. The delete buttons change g_Record's bookmarks while the dialog is still open. For that
 * reason RegisterSiori and EditSiori copy the bookmarks to a backup first, and copy it back on
 * Cancel. Names offered in the register dialog come from the g_hisSiori history and the しおり.txt
 * list file.
 */
#include "settings/siori_dialogs_qt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "app/file_commands.h"
#include "app/main_frame.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "record/header.h"
#include "record/history.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/dialog_runner_qt.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "view/branch_wnd.h"
#include "view/move_list_wnd.h"
#include "view/move_path.h"
#include "view/view_commands.h"

namespace {

// Wraps a null-terminated UTF-16 literal; Q converts an owned std::u16string.
QString T(const char16_t* s) { return QString::fromUtf16(s); }
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Buttons added here never become the default just by taking focus, so Enter only presses the
// button given setDefault explicitly.
QPushButton* AddButton(QHBoxLayout* row, QDialog* owner, const char16_t* text) {
  auto* b = new QPushButton(T(text), owner);
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

// Row i shows bookmarks[i], in stored order; the jump and delete code use the row number directly
// as that index. The first row is selected, so currentRow is 0 with any bookmark and -1 on an
// empty list.
void FillWithBookmarks(QListWidget* list) {
  list->clear();
  for (int i = 0; i < g_Record.bookmarkCount; ++i) list->addItem(Q(g_Record.bookmarks[i].name));
  if (list->count() > 0) list->setCurrentRow(0);
}

void RefreshAfterBookmarks() {
  UpdateDovuWndScroll();
  UpdateBranchWindow();
  UpdateMainTitle();
}

}  // namespace

// ---- CSioriDlg ------------------------------------------------------------------------

CSioriDlg::CSioriDlg(const std::u16string& name, int node, QWidget* parent)
    : QDialog(parent), m_strName(name), node_(node) {
  // The combo is editable with NoInsert, so a typed name stays only as edit text and accept reads
  // it from currentText.
  setWindowTitle(T(u"しおりの登録・名称変更・削除"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(T(u"しおりの名前："), this));
  combo_ = new QComboBox(this);
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMinimumWidth(320);
  layout->addWidget(combo_);
  auto* row = new QHBoxLayout;
  auto* ok = AddButton(row, this, u"OK");
  auto* cancel = AddButton(row, this, u"キャンセル");
  file_ = AddButton(row, this, u"ファイル編集");
  delete_ = AddButton(row, this, u"削除(&D)");
  ok->setDefault(true);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &CSioriDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CSioriDlg::reject);
  connect(file_, &QPushButton::clicked, this, [] { OpenSioriListFile(); });
  // The deletion is made in g_Record at once, not on OK. It records m_bDeleted and empties the
  // name, so OK without typing leaves no bookmark on the node.
  connect(delete_, &QPushButton::clicked, this, [this] {
    // A nonzero result is a failure: the message is shown, m_bDeleted stays false and the name is
    // kept.
    if (DeleteBookmarkOfNode(node_, g_Record) != 0) {
      ShowMessage(u"しおり削除エラー", kMbOk | kMbIconError);
      return;
    }
    m_bDeleted = true;
    combo_->setEditText(QString());
  });
  // The history is read before filling. The offered name is set after the fill because the fill's
  // clear() would also empty the edit text.
  LoadHistory(g_hisSiori);
  FillSioriNameCombo(combo_);
  combo_->setEditText(Q(m_strName));
}

void CSioriDlg::accept() {
  // An empty name is still returned to the caller but is not added to the history.
  m_strName = combo_->currentText().toStdU16String();
  if (!m_strName.empty()) {
    AddHistoryItem(m_strName, g_hisSiori);
    SaveHistory(g_hisSiori);
  }
  QDialog::accept();
}

// History entries come first, up to g_nHistorySize. Each list-file line not already in the history
// or the items is added next, then all are sorted. The result is ReadNameList's. Example: history
// 急所, 好手 and lines 悪手, 好手, 勝負手 give four items, with 好手 once.
int FillSioriNameCombo(QComboBox* combo) {
  combo->clear();
  QStringList items;
  for (int i = 0; i < g_hisSiori.count && i < g_nHistorySize; ++i) items << Q(g_hisSiori.entries[i]);
  std::vector<std::u16string> lines;
  int result = ReadNameList(g_szProgramFolder + u"しおり.txt", lines);
  for (const std::u16string& line : lines)
    if (!HistoryContains(g_hisSiori, line) && !items.contains(Q(line))) items << Q(line);
  // The list is sorted, as the combo box of the dialog always showed it.
  items.sort();
  combo->addItems(items);
  return result;
}

// Opens the list file named しおり in the editor; the combo of an open dialog is not refilled by
// this.
int OpenSioriListFile() { return OpenListFileInEditor(u"しおり", u""); }

// ---- CSioriJumpDlg ---------------------------------------------------------------------

CSioriJumpDlg::CSioriJumpDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(u"しおりへ移動"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(T(u"しおり："), this));
  list_ = new QListWidget(this);
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = AddButton(row, this, u"OK");
  auto* cancel = AddButton(row, this, u"キャンセル");
  ok->setDefault(true);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &CSioriJumpDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CSioriJumpDlg::reject);
  // A double click accepts with the clicked row current, just as OK does.
  connect(list_, &QListWidget::itemDoubleClicked, this, &CSioriJumpDlg::accept);
  FillWithBookmarks(list_);
}

// Reading the row in done() captures it on every way of closing. JumpToSiori only uses it after
// Accepted; it is -1 when the list is empty.
void CSioriJumpDlg::done(int result) {
  m_nIndex = list_->currentRow();
  QDialog::done(result);
}

// ---- CSioriEdt ---------------------------------------------------------------------------

CSioriEdt::CSioriEdt(QWidget* parent) : QDialog(parent) {
  // Both delete buttons change g_Record immediately and refill the list; EditSiori's backup is
  // what Cancel returns to.
  setWindowTitle(T(u"しおりの編集"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(T(u"しおり："), this));
  list_ = new QListWidget(this);
  left->addWidget(list_);
  layout->addLayout(left);
  auto* right = new QVBoxLayout;
  // Captures the right-hand layout by reference, so it is only used inside this constructor.
  auto add = [&](const char16_t* text) {
    auto* b = new QPushButton(T(text), this);
    b->setAutoDefault(false);
    right->addWidget(b);
    return b;
  };
  auto* ok = add(u"OK");
  auto* cancel = add(u"キャンセル");
  delete_ = add(u"削除(&X)");
  deleteAll_ = add(u"すべて削除(&A)");
  // Kept as the dialog always had them: hidden and never enabled.
  for (const char16_t* text : {u"上へ(&U)", u"下へ(&D)"}) {
    QPushButton* b = add(text);
    b->setEnabled(false);
    b->hide();
  }
  right->addStretch();
  layout->addLayout(right);
  connect(ok, &QPushButton::clicked, this, &CSioriEdt::accept);
  connect(cancel, &QPushButton::clicked, this, &CSioriEdt::reject);
  connect(delete_, &QPushButton::clicked, this, [this] {
    // -1 means no row is selected, and nothing is deleted.
    int row = list_->currentRow();
    if (row < 0) return;
    DeleteBookmarkAt(row, g_Record);
    // Refilling keeps rows aligned with the shifted bookmark array and selects the first row
    // again.
    Fill();
  });
  connect(deleteAll_, &QPushButton::clicked, this, [this] {
    DeleteAllBookmarks(g_Record);
    Fill();
  });
  connect(list_, &QListWidget::currentRowChanged, this,
          [this](int row) { delete_->setEnabled(row >= 0); });
  Fill();
}

void CSioriEdt::Fill() {
  FillWithBookmarks(list_);
  // Also disables Delete when the list has become empty.
  delete_->setEnabled(list_->currentRow() >= 0);
}

// ---- Commands -----------------------------------------------------------------------------

void RegisterSiori(CNarvoView*) {
  // A negative index means the current node has none, and no dialog is shown.
  const int node = NodeIndex(g_Record, g_Record.current);
  if (node < 0) return;
  // Taken before the dialog because its delete button changes the list while it is open.
  CopyBookmarksToBackup(g_Record);
  std::u16string name;
  // The offered name is the node's existing bookmark name, else 開始局面 at move 0, else the move. The
  // move is marked ▲ for a sente piece, otherwise △ or ▽ by bit 0 of g_nMoveNotation. Example:
  // move 4 with notation 1 gives 第4手、▽７二銀.
  if (const char16_t* existing = GetBookmarkName(node, g_Record)) {
    name = existing;
  } else if (g_Record.moveNumber == 0) {
    name = u"開始局面";
  } else {
    const RecordNode* n = g_Record.current;
    const bool sente = (n->piece & kSenteBit) != 0;
    const char16_t* mark = sente ? u"▲" : (g_nMoveNotation & 1) ? u"▽" : u"△";
    name = FormatU16(u"第%d手、%s%s", g_Record.moveNumber, mark,
                     FormatNodeMove(n, g_Record, kFormSame, kMarkNone, 0).c_str());
  }
  CSioriDlg dlg(name, node, DialogOwner());
  // Cancel restores the backup, which also undoes a deletion made in the dialog.
  if (RunModalDialog(dlg) != QDialog::Accepted) {
    CopyBookmarksFromBackup(g_Record);
    return;
  }
  // The snapshot must hold the list as it was before the dialog: a deletion
  // made with "削除(&D)" is made again after it, so that undo brings it back.
  if (dlg.m_bDeleted) CopyBookmarksFromBackup(g_Record);
  SaveUndoPoint(u"しおりの登録・名前変更");
  if (dlg.m_bDeleted) DeleteBookmarkOfNode(node, g_Record);
  // With an empty name only a deletion can have happened, so the views are refreshed and nothing
  // is set.
  if (dlg.m_strName.empty()) {
    RefreshAfterBookmarks();
    return;
  }
  // 0 stores the name; -1 means the list is full; -2 means another node already holds the name.
  // Other values show no message.
  int result = SetBookmark(g_Record, node, dlg.m_strName);
  if (result == 0) {
    RefreshAfterBookmarks();
  } else if (result == -1) {
    ShowMessage(u"しおりの数の上限を超えました。", kMbOk | kMbIconError, u"しおり登録エラー");
  } else if (result == -2) {
    ShowMessage(u"同名のしおりがあります。", kMbOk | kMbIconError, u"しおり登録エラー");
  }
}

void JumpToSiori(CNarvoView* view) {
  CSioriJumpDlg dlg(DialogOwner());
  if (RunModalDialog(dlg) != QDialog::Accepted) return;
  // The index is checked against the count, so an empty list or an out-of-range row does nothing.
  if (dlg.m_nIndex < 0 || dlg.m_nIndex >= g_Record.bookmarkCount) return;
  const int node = g_Record.bookmarks[dlg.m_nIndex].node;
  // A node without an index, or the current node itself, leaves the position untouched.
  if (node < 0 || node == NodeIndex(g_Record, g_Record.current)) return;
  GotoNode(view, node);
  RedrawBoardView(view);
}

void EditSiori(CNarvoView*) {
  // The undo point is saved before the dialog runs, so its label is set even when the dialog is
  // cancelled.
  SaveUndoPoint(u"しおりの編集");
  // Cancel gives back the list and the modified state as they were.
  CopyBookmarksToBackup(g_Record);
  CSioriEdt dlg(DialogOwner());
  if (RunModalDialog(dlg) != QDialog::Accepted) {
    CopyBookmarksFromBackup(g_Record);
    return;
  }
  // Only OK refreshes, since Cancel has put the list back as it was.
  RefreshAfterBookmarks();
}
