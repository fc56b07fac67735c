/*
 * Two modal dialogs edit the record's header: CEdtInfoDlg edits the game items and the end date,
 * and CTumeInfoDlg edits the problem items. Each row comes from a static table indexed by the item
 * constants. Each constructor fills one combo per row from the row's history and list file, and
 * keeps the text it opened with in opening_. accept() reads the combos into m_strItem, puts
 * changed texts into their histories and cuts them to kInfoItemMaxChars. EditGameInfo and
 * EditProblemInfo run a dialog on g_Record's header, save an undo point only after OK, copy the
 * texts into the header and redraw it; the game editor then warns about dates and times that look
 * wrong.
 */
#include "settings/info_dialogs_qt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "record/board.h"
#include "record/datetime.h"
#include "record/header.h"
#include "record/history.h"
#include "record/record.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/calendar_dlg_qt.h"
#include "settings/dialog_runner_qt.h"
#include "settings/env.h"
#include "settings/header_combo_qt.h"
#include "view/info_panel.h"
#include "view/narvo_view.h"
#include "view/view_commands.h"

namespace {

// Converters between UTF-16 literals or strings and QString, in both directions.
QString T(const char16_t* s) { return QString::fromUtf16(s); }
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

// A label that opens something when clicked.
class ClickableLabel : public QLabel {
public:
  // The click handler is held by value and runs on the GUI thread whenever a left click is
  // released inside the label.
  ClickableLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
      : QLabel(text, parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left-button release that is still inside the label fires, so a press dragged off the
    // label does nothing; the base handler runs in either case.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      onClick_();
    QLabel::mouseReleaseEvent(event);
  }

private:
  std::function<void()> onClick_;
};

// One row of the game dialog; the row's position in kGameItems is its item constant.
struct GameItemInfo {
  const char16_t* label;      // nullptr: a user item, named by the settings
  HistoryList* history;       // nullptr: none
  int* mode;                  // nullptr: the history is always loaded and shown
  const char16_t* list;       // name-list file ("" the start date: none)
  const char16_t* fallback;   // tried when list cannot be read
  const char16_t* editList;   // the label's click; nullptr: not clickable
  const char16_t* editFallback;
};

// The order must follow the kGi constants, because GameField, IsUserItem and the dialogs index by
// them; the five user rows come last, from kGiUser1 on.
const GameItemInfo kGameItems[kGameInfoItemCount] = {
    {u"開始日時：", &g_hisStartDate, nullptr, u"", u"", nullptr, nullptr},
    {u"表題：", &g_hisTitle, nullptr, u"表題", u"", u"表題", u"subj"},
    {u"棋戦：", &g_hisEvent, &g_nHistoryModeEvent, u"棋戦", u"kisen", u"棋戦", u"kisen"},
    {u"戦型：", &g_hisOpening, &g_nHistoryModeOpening, u"戦型", u"senkei", u"戦型", u"senkei"},
    {u"持ち時間：", &g_hisTimeLimit, &g_nHistoryModeTimeLimit, u"持ち時間", u"", u"持ち時間", u""},
    {u"消費時間：", nullptr, nullptr, u"消費時間", u"", nullptr, nullptr},
    {u"場所：", &g_hisPlace, &g_nHistoryModePlace, u"場所", u"", u"場所", u""},
    {u"掲載：", &g_hisPublication, &g_nHistoryModePublication, u"掲載", u"", u"掲載", u""},
    {nullptr, &g_hisUser1, &g_nHistoryModeUser, u"ユーザ1", u"user1", u"ユーザ1", u"user1"},
    {nullptr, &g_hisUser2, &g_nHistoryModeUser2, u"ユーザ2", u"user2", u"ユーザ2", u"user2"},
    {nullptr, &g_hisUser3, &g_nHistoryModeUser3, u"ユーザ3", u"user3", u"ユーザ3", u"user3"},
    {nullptr, &g_hisUser4, &g_nHistoryModeUser4, u"ユーザ4", u"user4", u"ユーザ4", u"user4"},
    {nullptr, &g_hisUser5, &g_nHistoryModeUser5, u"ユーザ5", u"user5", u"ユーザ5", u"user5"},
};

// Every index from kGiUser1 upward counts as a user item.
bool IsUserItem(int item) { return item >= kGiUser1; }
// Read from the settings variable on each call, so a mode changed in the settings applies the next
// time a dialog opens. Rows without a mode pointer count as mode 1.
int HistoryMode(int item) { return kGameItems[item].mode ? *kGameItems[item].mode : 1; }

// Returns a reference into the header, so the caller can both read and write the field. The
// default branch maps kGiUser1 to userItems[0], the next index to userItems[1], and so on.
std::u16string& GameField(RecordHeader& h, int item) {
  switch (item) {
    case kGiStartDate: return h.startTime;
    case kGiTitle: return h.title;
    case kGiEvent: return h.event;
    case kGiOpening: return h.opening;
    case kGiTimeLimit: return h.timeLimit;
    case kGiTimeUsed: return h.timeUsed;
    case kGiPlace: return h.place;
    case kGiPublication: return h.publishedIn;
    default: return h.userItems[item - kGiUser1];
  }
}

// The member pointer lets accept() and EditProblemInfo reach each header field through the table,
// without a switch.
struct ProblemItemInfo {
  const char16_t* label;
  std::u16string RecordHeader::*field;
  HistoryList* history;
  bool keepsHistory;  // OK adds a changed text to the history
};

// The order follows the kPi constants (kPiPrize is used by index). Each label ends in a colon,
// which the constructor strips to get the list name.
const ProblemItemInfo kProblemItems[kProblemInfoItemCount] = {
    {u"作品番号：", &RecordHeader::problemNumber, &g_hisWorkNumber, true},
    {u"作品名：", &RecordHeader::problemName, &g_hisWorkTitle, false},
    {u"作者：", &RecordHeader::author, &g_hisAuthor, true},
    {u"発表誌：", &RecordHeader::magazine, &g_hisMagazine, true},
    {u"発表年月：", &RecordHeader::publishedDate, &g_hisPublishedDate, true},
    {u"出典：", &RecordHeader::source, &g_hisSource, true},
    {u"手数：", &RecordHeader::moveCount, &g_hisMoveCount, false},
    {u"完全性：", &RecordHeader::completeness, &g_hisSoundness, true},
    {u"分類：", &RecordHeader::category, &g_hisCategory, true},
    {u"受賞：", &RecordHeader::award, &g_hisPrize, true},
    {u"備考：", &RecordHeader::notes, &g_hisRemarks, false},
};

// A changed, non-empty text goes to the front of its history, and the file is written.
void RememberText(const std::u16string& text, const std::u16string& opening, HistoryList& history) {
  // An empty text or an unchanged one is skipped, so opening a dialog and pressing OK leaves every
  // history in its order.
  if (text.empty() || text == opening) return;
  AddHistoryItem(text, history);
  SaveHistory(history);
}

void CutToItemLength(std::u16string& text) {
  // The cut counts UTF-16 units: a longer text keeps its first kInfoItemMaxChars units.
  if (text.size() > size_t(kInfoItemMaxChars)) text.resize(kInfoItemMaxChars);
}

// After either dialog's OK: a header that differs from `before` counts as an
// edit, and it is shown again.
void ShowEditedHeader(CNarvoView* view, const RecordHeader& before) {
  NoteHeaderEdit(g_Record, before);
  UpdateMainTitle();
  // In preview mode the whole view is repainted; otherwise only the info panel is redrawn.
  if (g_AppMode == kModePreview) {
    if (view) view->InvalidateAll();
  } else {
    DrawInfoPanel(view);
  }
}

// One OK button, a warning icon and the application's title.
void Warn(const char16_t* text) { ShowMessage(text, kMbOk | kMbIconWarning, g_szAppTitle); }

}  // namespace

// ---- CEdtInfoDlg -------------------------------------------------------------------------

CEdtInfoDlg::CEdtInfoDlg(const RecordHeader& header, QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(u"対局情報"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  // A copy is made because GameField needs a non-const header.
  RecordHeader copy = header;
  int row = 0;
  for (int item = 0; item < kGameInfoItemCount; ++item) {
    const GameItemInfo& info = kGameItems[item];
    // Built-in rows are always defined; a user row is defined only when the settings give it a
    // name. With an empty g_szUserInfoName[0], row kGiUser1 shows （未定義）, its history is not
    // loaded, its combo is filled with mode 0 and then hidden.
    const bool defined = !IsUserItem(item) || !g_szUserInfoName[item - kGiUser1].empty();
    QString labelText = info.label ? T(info.label)
                        : defined  ? Q(g_szUserInfoName[item - kGiUser1]) + T(u"：")
                                   : T(u"（未定義）");
    // Only rows with an editList get a clickable label, whose tooltip names the list file with
    // ".txt" appended.
    if (info.editList) {
      label_[item] = new ClickableLabel(labelText, [this, item] { ClickLabel(item); }, this);
      label_[item]->setToolTip(Q(std::u16string(info.editList) + u".txtの編集"));
    } else {
      label_[item] = new QLabel(labelText, this);
    }
    combo_[item] = MakeHeaderCombo(this);
    // Histories the dialog shows are read afresh from their files.
    if (info.history && HistoryMode(item) != 0 && defined) LoadHistory(*info.history);
    // Mode 0 is passed for a row without a history or an undefined user row, so the combo shows no
    // history for it.
    FillHeaderCombo(combo_[item], info.history, info.history && defined ? HistoryMode(item) : 0,
                    info.list, info.fallback);
    // The opened text is kept for comparison on OK; only a text that differs from it is recorded.
    opening_[item] = GameField(copy, item);
    combo_[item]->setEditText(Q(opening_[item]));
    grid->addWidget(label_[item], row, 0);
    grid->addWidget(combo_[item], row, 1);
    // A hidden row still holds its opened text, so accept() writes that same value back unchanged.
    if (!defined) combo_[item]->hide();
    // The start date row also gets the calendar button and an extra end-date row below it. From
    // here on the grid row runs one ahead of the item index.
    if (item == kGiStartDate) {
      dateButton_ = new QPushButton(T(u"▲"), this);
      dateButton_->setAutoDefault(false);
      dateButton_->setToolTip(T(u"日付の入力"));
      connect(dateButton_, &QPushButton::clicked, this, [this] { PickDate(); });
      grid->addWidget(dateButton_, row, 2);
      ++row;
      grid->addWidget(new QLabel(T(u"終了日時："), this), row, 0);
      endDate_ = new QLineEdit(this);
      // The end date is limited while it is typed; the combos are only cut on OK.
      endDate_->setMaxLength(kInfoItemMaxChars);
      endDate_->setText(Q(copy.endTime));
      grid->addWidget(endDate_, row, 1);
    } else if (item == kGiTimeUsed) {
      autoTime_ = new QPushButton(T(u"設定"), this);
      autoTime_->setAutoDefault(false);
      autoTime_->setToolTip(T(u"消費時間の自動設定"));
      connect(autoTime_, &QPushButton::clicked, this, [this] { AutoSetConsumedTime(); });
      // Nothing to set when the main line holds no seconds.
      autoTime_->setEnabled(!FormatMainLineTimes(g_Record, g_StartBoard).empty());
      grid->addWidget(autoTime_, row, 2);
    }
    ++row;
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(OkCancelRow(this));
}

void CEdtInfoDlg::ClickLabel(int item) {
  const GameItemInfo& info = kGameItems[item];
  // Opens the row's list file for editing; editFallback is the second name passed along.
  if (info.editList) OpenListFileInEditor(info.editList, info.editFallback);
}

void CEdtInfoDlg::PickDate() {
  std::u16string text = U(combo_[kGiStartDate]->currentText());
  // The combo changes only when the picker reports a choice; the current text is handed in as the
  // starting value.
  if (PickStartDate(text, this)) combo_[kGiStartDate]->setEditText(Q(text));
}

void CEdtInfoDlg::AutoSetConsumedTime() {
  const std::u16string text = FormatMainLineTimes(g_Record, g_StartBoard);
  // An empty result leaves the typed text as it is.
  if (!text.empty()) combo_[kGiTimeUsed]->setEditText(Q(text));
}

void CEdtInfoDlg::accept() {
  for (int item = 0; item < kGameInfoItemCount; ++item) {
    // Every item is read, including hidden user rows, so m_strItem always holds all
    // kGameInfoItemCount texts.
    m_strItem[item] = U(combo_[item]->currentText());
    const GameItemInfo& info = kGameItems[item];
    if (!info.history) continue;
    const int mode = HistoryMode(item);
    // An undefined user row, or a user row in mode 0, keeps no history. A built-in row in mode 0
    // still records, after the history is read below.
    if (IsUserItem(item) && mode == 0) continue;
    if (m_strItem[item].empty() || m_strItem[item] == opening_[item]) continue;
    // A history the dialog did not show was not read at opening: read it now,
    // or writing it would keep only the new text.
    if (mode == 0) LoadHistory(*info.history);
    RememberText(m_strItem[item], opening_[item], *info.history);
  }
  // The cut comes after the histories are updated; the end date is cut in the same way.
  for (std::u16string& text : m_strItem) CutToItemLength(text);
  m_strEndDate = U(endDate_->text());
  CutToItemLength(m_strEndDate);
  QDialog::accept();
}

void EditGameInfo(CNarvoView* view) {
  // The dialog works on a copy of the header; nothing in g_Record changes before OK.
  CEdtInfoDlg dlg(g_Record.header, DialogOwner());
  if (RunModalDialog(dlg) != QDialog::Accepted) return;
  // The undo point is saved before the header is written, so undoing restores the texts as they
  // were.
  SaveUndoPoint(u"棋譜情報の編集");
  RecordHeader& h = g_Record.header;
  // The snapshot taken after the undo point lets ShowEditedHeader tell whether anything really
  // changed.
  const RecordHeader before = h;
  for (int item = 0; item < kGameInfoItemCount; ++item)
    SetHeaderText(GameField(h, item), dlg.m_strItem[item]);
  SetHeaderText(h.endTime, dlg.m_strEndDate);
  ShowEditedHeader(view, before);

  // Warnings after the fact: the texts stay as typed.
  const int start = CheckDateText(h.startTime);
  if (start == 1) Warn(u"開始日時が未来です。");
  else if (start > 1) Warn(u"開始日時が異常です。");
  const int end = CheckDateText(h.endTime);
  if (end == 1) Warn(u"終了日時が未来です。");
  else if (end > 1) Warn(u"終了日時が異常です。");
  // The check needs a positive time limit and exactly three numbers in the time-used text, split
  // at ▲ or △. Only the second and third numbers are compared: with a limit of 60 and a second
  // number of 75, the warning shows.
  const int limit = ParseTimeLimitText(g_Record);
  long long used[3];
  if (limit > 0 && !h.timeUsed.empty() && ScanNumbers(h.timeUsed, u"▲△", used, 3) == 3 &&
      (used[1] > limit || used[2] > limit))
    Warn(u"消費時間が持ち時間を超えています。");
}

// ---- CTumeInfoDlg ------------------------------------------------------------------------

CTumeInfoDlg::CTumeInfoDlg(const RecordHeader& header, QWidget* parent) : QDialog(parent) {
  // Unlike the game dialog, every problem history is read on each opening, whatever the mode.
  setWindowTitle(T(u"詰将棋情報"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  for (int item = 0; item < kProblemInfoItemCount; ++item) {
    const ProblemItemInfo& info = kProblemItems[item];
    LoadHistory(*info.history);
    combo_[item] = MakeHeaderCombo(this);
    // The list name is the label without its colon.
    std::u16string list = info.label;
    // The pop_back drops the final colon: "作者：" becomes "作者".
    list.pop_back();
    FillProblemCombo(combo_[item], *info.history, list);
    // 受賞 lists its entries sorted.
    if (item == kPiPrize) combo_[item]->model()->sort(0);
    // The opened value is read through the member pointer and kept for comparison on OK.
    opening_[item] = header.*info.field;
    combo_[item]->setEditText(Q(opening_[item]));
    // Each grid row number equals its item index; there are no extra rows here.
    grid->addWidget(new QLabel(T(info.label), this), item, 0);
    grid->addWidget(combo_[item], item, 1);
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(OkCancelRow(this));
}

void CTumeInfoDlg::accept() {
  for (int item = 0; item < kProblemInfoItemCount; ++item) {
    m_strItem[item] = U(combo_[item]->currentText());
    // Here the text is cut before it is recorded. Rows with keepsHistory false, such as 作品名, 手数
    // and 備考, never reach a history.
    CutToItemLength(m_strItem[item]);
    if (kProblemItems[item].keepsHistory)
      RememberText(m_strItem[item], opening_[item], *kProblemItems[item].history);
  }
  QDialog::accept();
}

void EditProblemInfo(CNarvoView* view) {
  // The same flow as EditGameInfo: a copy first, then an undo point and a snapshot only after OK.
  CTumeInfoDlg dlg(g_Record.header, DialogOwner());
  if (RunModalDialog(dlg) != QDialog::Accepted) return;
  SaveUndoPoint(u"詰将棋情報の編集");
  const RecordHeader before = g_Record.header;
  for (int item = 0; item < kProblemInfoItemCount; ++item)
    SetHeaderText(g_Record.header.*kProblemItems[item].field, dlg.m_strItem[item]);
  ShowEditedHeader(view, before);
}
