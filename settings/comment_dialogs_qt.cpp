/*
 * Dialogs and commands for editing the comments of a record's moves. EditMoveComment fills
 * CCommentDlg with the node's comment in CR LF form; on OK it saves an undo point, stores a
 * changed text through StoreComment, refreshes the comment views and the title, then runs the mark
 * and sequence checks on the stored text. The checks talk back through a CommentCheckPort: its ask
 * shows a CCommentWarningDlg or a plain warning, and its replace stores a corrected text through
 * ReplaceMoveComment. CDelComDg picks a bulk deletion. The commands share the globals g_Record,
 * g_bCheckCommentNotation, g_bCheckCommentMarks and g_bEditDialogOpen.
 */
#include "settings/comment_dialogs_qt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "view/frame_place.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "record/board.h"
#include "record/comment_check.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/record_writer.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/dialog_runner_qt.h"
#include "settings/env.h"
#include "view/branch_wnd.h"
#include "view/comment_wnd.h"
#include "view/move_list_wnd.h"
#include "view/narvo_view.h"

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
QString T(const char16_t* s) { return QString::fromUtf16(s); }

// The document's text exactly as typed: toPlainText() would turn U+00A0
// into a blank; paragraphs are joined with CR LF as the dialog hands them on.
std::u16string RawText(const QPlainTextEdit* edit) {
  // Blocks are joined with CR LF and no line end follows the last one, so blocks "a" and "b" give
  // "a\r\nb".
  std::u16string out;
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
    if (b != edit->document()->begin()) out += u"\r\n";
    out += b.text().toStdU16String();
  }
  return out;
}

// The comment window, the move list and the variation window show the
// record's comments again.
void RefreshCommentViews(CNarvoView* view) {
  // Only in preview mode is the board view redrawn; the other three windows are refreshed in every
  // mode.
  if (g_AppMode == kModePreview && view) view->InvalidateAll();
  UpdateCommentWindow();
  InvalidateDovuWnd();
  UpdateBranchWindow();
}

// Stores text as the node's comment in place of the old one; a text the
// record cannot hold leaves the old comment, with the record's message.
int StoreComment(int moveNumber, std::u16string text) {
  // A move with no node returns -1 without a message and leaves the record untouched.
  RecordNode* node = GetNodeAtMove(moveNumber, g_Record);
  if (!node) return -1;
  // The record adds a line feed to a text that does not end with one, so that unit is counted. A
  // text of kMaxCommentLength units without a final LF needs one more unit and is refused.
  const bool addLf = text.empty() || text.back() != u'\n';
  // An empty text skips the length check, because it only deletes the comment.
  if (!text.empty() && text.size() + addLf > size_t(kMaxCommentLength)) {
    ShowMessage(u"コメント数がオーバーしました。", kMbOk | kMbIconError, u"エラー");
    return -1;
  }
  // The old text is copied before FreeNodeComment so it can be put back if the record refuses the
  // new one.
  const std::u16string old = node->comment ? std::u16string(node->comment) : std::u16string();
  FreeNodeComment(g_Record, node);
  // An empty text means deletion: the comment is freed and nothing is appended.
  if (text.empty()) return 0;
  if (AppendComment(g_Record, moveNumber, text) != 0) {
    if (!old.empty()) AppendComment(g_Record, moveNumber, old);
    ShowMessage(u"コメント数がオーバーしました。", kMbOk | kMbIconError, u"エラー");
    return -1;
  }
  return 0;
}

// Builds the port for the check functions. The replace callback captures the view and the move
// number by value, so a corrected text goes to the move that was checked.
CommentCheckPort MakePort(CNarvoView* view, int moveNumber) {
  CommentCheckPort port;
  port.ask = [](int kind, const std::u16string& message, int option) {
    // A plain warning has no choice to make, so it returns 0. For the other kinds, the dialog's
    // m_nResult is returned only when the dialog was accepted; closing it any other way gives 0.
    if (kind == kFindingWarning) {
      ShowMessage(message, kMbOk | kMbIconWarning);
      return 0;
    }
    CCommentWarningDlg dlg(kind, message, option, DialogOwner());
    return RunModalDialog(dlg) == QDialog::Accepted ? dlg.m_nResult : 0;
  };
  port.replace = [view, moveNumber](const std::u16string& text) {
    ReplaceMoveComment(text, moveNumber, view);
  };
  return port;
}

}  // namespace

// ---- CCommentDlg --------------------------------------------------------------------

CCommentDlg::CCommentDlg(const std::u16string& title, const std::u16string& text, QWidget* parent)
    : QDialog(parent), m_strText(text) {
  setWindowTitle(T(u"棋譜のコメント"));
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(Q(title), this);
  edit_ = new QPlainTextEdit(this);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab is typed into the comment instead of moving the focus.
  edit_->setTabChangesFocus(false);
  notation_ = new QCheckBox(T(u"ミスを指摘(&M)"), this);
  marks_ = new QCheckBox(T(u"▲△なしを指摘"), this);
  // The marks box stays hidden, but showEvent still loads its state from m_bCheckMarks and accept
  // still saves it back.
  marks_->hide();
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(T(u"OK"), this);
  auto* cancel = new QPushButton(T(u"キャンセル"), this);
  delete_ = new QPushButton(T(u"削除"), this);
  // With autoDefault off, no button becomes the default, so Return in the dialog does not click
  // OK.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  delete_->setAutoDefault(false);
  buttons->addWidget(notation_);
  buttons->addWidget(marks_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(delete_);
  layout->addWidget(title_);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
  resize(480, 320);
  connect(ok, &QPushButton::clicked, this, &CCommentDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCommentDlg::reject);
  // Delete only empties the text; the dialog stays open. OK then stores the empty text, which
  // deletes the comment, and Cancel keeps the comment.
  connect(delete_, &QPushButton::clicked, this, [this] {
    m_strText.clear();
    edit_->clear();
  });
  // The record holds at most kMaxCommentLength units with the line feed it
  // adds at the end: the edit takes no more than fits with it.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    constexpr int kEditLimit = kMaxCommentLength - 1;
    QTextDocument* doc = edit_->document();
    // characterCount includes the final paragraph separator, hence the -1. Were kMaxCommentLength
    // 10, the limit would be 9, and pasting 12 characters (count 13) would remove everything from
    // position 9 on. The removal fires textChanged again, and that second call returns here.
    if (doc->characterCount() - 1 <= kEditLimit) return;
    QTextCursor c(doc);
    c.setPosition(kEditLimit);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  });
  // Lines arrive with LF; the edit shows them as its own paragraphs.
  std::u16string shown = text;
  // Only the CR is dropped, so a CR LF line end leaves no CR inside a paragraph.
  CrLfToLf(shown);
  edit_->setPlainText(Q(shown));
}

// The position is saved whenever the dialog is destroyed, after OK or Cancel alike, and showEvent
// reads it back.
CCommentDlg::~CCommentDlg() {
  auto profile = OpenProfile();
  profile->beginGroup("comment_dialog");
  profile->setValue("posi_x", pos().x());
  profile->setValue("posi_y", pos().y());
  profile->endGroup();
}

void CCommentDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The boxes are set here, not in the constructor, because callers assign m_bCheckNotation and
  // m_bCheckMarks after constructing the dialog.
  notation_->setChecked(m_bCheckNotation != 0);
  marks_->setChecked(m_bCheckMarks != 0);
  if (!placed_) {
    placed_ = true;
    auto profile = OpenProfile();
    profile->beginGroup("comment_dialog");
    int x = profile->value("posi_x", 0).toInt(), y = profile->value("posi_y", 0).toInt();
    profile->endGroup();
    // A saved 0,0 means no stored position and leaves the default placement. Negative coordinates
    // are moved to 0.
    if (x != 0 || y != 0) PlaceFrameAt(this, QPoint(x < 0 ? 0 : x, y < 0 ? 0 : y));
  }
  // The caret is kept and any selection is dropped, so the first key typed does not overwrite the
  // whole comment.
  QTextCursor c = edit_->textCursor();
  c.clearSelection();
  edit_->setTextCursor(c);
  edit_->ensureCursorVisible();
  edit_->setFocus();
}

void CCommentDlg::accept() {
  // The text is read with CR LF breaks, as RawText builds it, and EditMoveComment turns them into
  // LF.
  m_strText = RawText(edit_);
  m_bCheckNotation = notation_->isChecked();
  m_bCheckMarks = marks_->isChecked();
  QDialog::accept();
}

// ---- CDelComDg ----------------------------------------------------------------------

CDelComDg::CDelComDg(QWidget* parent) : CDataDialog(parent) {
  setWindowTitle(T(u"コメントの一括削除"));
  auto* layout = new QVBoxLayout(this);
  choices_ = new QButtonGroup(this);
  // The button ids 0, 1 and 2 are the values of m_nChoice that DeleteCommentsInBulk acts on: all
  // comments, up to the move, and from the move.
  const char16_t* texts[3] = {u"すべてのコメントを削除(&E)", u"指定手数以前を削除(&B)",
                              u"指定手数以降を削除(&A)"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf16(texts[i]), this);
    choices_->addButton(radio, i);
    layout->addWidget(radio);
  }
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(T(u"手数："), this));
  moveNumber_ = new SpinEdit(this);
  moveNumber_->SetSpinRange(0, 1600);
  // One step at a time at first, then five at a time once an arrow has been held for 2000 ms (see
  // SpinEdit::stepBy).
  moveNumber_->SetAcceleration(1, 5, 2000);
  row->addWidget(moveNumber_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(T(u"OK"), this);
  auto* cancel = new QPushButton(T(u"キャンセル"), this);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CDelComDg::accept);
  connect(cancel, &QPushButton::clicked, this, &CDelComDg::reject);
  // The move number means nothing when all comments are deleted (id 0).
  connect(choices_, &QButtonGroup::idClicked, this,
          [this](int id) { moveNumber_->setEnabled(id != 0); });
}

void CDelComDg::DoDataExchange(DataExchange& dx) {
  dx.Radio(choices_, m_nChoice);
  dx.Int(moveNumber_, m_nMoveNumber);
}

void CDelComDg::OnInitDialog() {
  CDataDialog::OnInitDialog();
  // The idClicked connection reacts only to clicks, so the enabled state for the loaded choice is
  // set here.
  moveNumber_->setEnabled(m_nChoice != 0);
}

// ---- The warning dialogs ---------------------------------------------------------------

CCommentWarningDlg::CCommentWarningDlg(int kind, const std::u16string& message, int option,
                                       QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(kind == kFindingMark ? T(u"Dialog") : T(u"コメントミスの警告・修正"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Q(message), this));
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(T(u"OK"), this);
  buttons->addStretch();
  buttons->addWidget(ok);
  // OK always reports 0, the answer that takes no action.
  connect(ok, &QPushButton::clicked, this, [this] {
    m_nResult = 0;
    accept();
  });
  auto add = [&](const char16_t* text, int result) {
    auto* b = new QPushButton(QString::fromUtf16(text), this);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, result] {
      m_nResult = result;
      accept();
    });
    return b;
  };
  if (kind == kFindingFix) {
    first_ = add(u"修正(&F)", 1);
  } else if (kind == kFindingMark) {
    first_ = add(u"▲を付ける", 1);
    second_ = add(u"△を付ける", 2);
    // Option 1 or 2 leaves only the matching button next to OK, and for marks also focuses it; any
    // other option shows both buttons.
    if (option == 1) second_->hide();
    if (option == 2) first_->hide();
    if (option == 1) first_->setFocus();
    if (option == 2) second_->setFocus();
  } else if (kind == kFindingPromotion) {
    first_ = add(u"「成」を付ける(&N)", 1);
    second_ = add(u"「不成」を付ける(&Z)", 2);
    if (option == 1) second_->hide();
    if (option == 2) first_->hide();
  }
  layout->addLayout(buttons);
}

// ---- Commands ---------------------------------------------------------------------------

void CrLfToLf(std::u16string& text) { std::erase(text, u'\r'); }

void EditMoveComment(CNarvoView* view, int moveNumber) {
  RecordNode* node = GetNodeAtMove(moveNumber, g_Record);
  std::u16string title;
  if (moveNumber > 0) {
    // Bit 0 of g_nMoveNotation chooses which mark form the title uses for the move.
    const int mark = (g_nMoveNotation & 1) ? kMarkWhiteDown : kMarkWhiteUp;
    title = FormatU16(u"第%d手、%s", moveNumber,
                      FormatNodeMove(node, g_Record, kFormSame, mark, 0).c_str());
  } else {
    title = u"開始局面";
  }
  title += u"のコメント";
  // The dialog receives the comment with CR LF line ends; a move without a node or a comment
  // starts empty.
  const std::u16string opening = node && node->comment ? LfToCrLf(node->comment) : std::u16string();

  CCommentDlg dlg(title, opening, DialogOwner());
  dlg.m_bCheckNotation = g_bCheckCommentNotation;
  dlg.m_bCheckMarks = g_bCheckCommentMarks;
  // The flag is set only while the modal dialog runs and is cleared on both the cancel path and
  // the OK path.
  g_bEditDialogOpen = 1;
  const int answer = RunModalDialog(dlg);
  if (answer != QDialog::Accepted) {
    g_bEditDialogOpen = 0;
    return;
  }
  // The undo point is saved on every OK, even when the text turns out unchanged.
  SaveUndoPoint(u"コメントの編集");
  g_bCheckCommentNotation = dlg.m_bCheckNotation;
  g_bCheckCommentMarks = dlg.m_bCheckMarks;
  g_bEditDialogOpen = 0;
  std::u16string text = dlg.m_strText;
  CrLfToLf(text);
  // Both texts are compared in LF form, so a difference only in line ends does not count as a
  // change.
  std::u16string before = opening;
  CrLfToLf(before);
  const bool changed = text != before;
  // StoreComment reports its own failures, so its result is not needed here.
  if (changed) StoreComment(moveNumber, text);
  RefreshCommentViews(view);
  // An unchanged text leaves the record, and its modified state, as they were.
  if (changed) UpdateMainTitle();
  if (!node || !node->comment) return;
  // The checks receive a copy; the record changes only through the port's replace.
  std::u16string stored = node->comment;
  if (g_bCheckCommentNotation || g_bCheckCommentMarks) CheckCommentMarks(view, moveNumber, stored);
  if (g_bCheckCommentNotation) CheckCommentSequence(view, moveNumber, stored);
}

void DeleteCurrentComment(CNarvoView* view) {
  RecordNode* node = g_Record.current;
  if (!node || !node->comment) return;
  // Nothing is deleted unless the user answers Yes.
  if (ShowMessage(u"コメントを削除しますか？", kMbYesNo | kMbIconQuestion, u"コメント削除の確認") !=
      kIdYes)
    return;
  SaveUndoPoint(u"コメントの削除");
  FreeNodeComment(g_Record, node);
  RefreshCommentViews(view);
  UpdateMainTitle();
}

void DeleteCommentsInBulk(CNarvoView* view) {
  CDelComDg dlg(DialogOwner());
  dlg.m_nChoice = 0;
  // The dialog opens with "all comments" selected and the record's current move number.
  dlg.m_nMoveNumber = g_Record.moveNumber;
  if (RunModalDialog(dlg) != QDialog::Accepted) return;
  SaveUndoPoint(u"全コメントの削除");
  // The undo point above is taken before any of the three deletions.
  if (dlg.m_nChoice == 0) ClearAllComments(g_Record);
  else if (dlg.m_nChoice == 1) ClearCommentsToRoot(dlg.m_nMoveNumber, g_Record);
  else ClearCommentsFrom(g_Record, dlg.m_nMoveNumber);
  RefreshCommentViews(view);
  UpdateMainTitle();
}

int ReplaceMoveComment(const std::u16string& text, int moveNumber, CNarvoView* view) {
  // This is the port's replace target. The views and the title are refreshed even when
  // StoreComment fails, and its result is passed on.
  int result = StoreComment(moveNumber, text);
  RefreshCommentViews(view);
  UpdateMainTitle();
  return result;
}

int CheckCommentMarks(CNarvoView* view, int moveNumber, std::u16string& text) {
  // Both flags are passed on, so the text check knows which findings to look for; the return value
  // is always 0.
  CheckCommentMarksText(text, g_Board, g_bCheckCommentNotation != 0, g_bCheckCommentMarks != 0,
                        MakePort(view, moveNumber));
  return 0;
}

int CheckCommentSequence(CNarvoView* view, int moveNumber, std::u16string& text) {
  CheckCommentSequenceText(text, MakePort(view, moveNumber));
  return 0;
}
