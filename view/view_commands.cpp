/*
 * Carries out the board view's own commands against the global record and display settings. The
 * record edits take an undo point first and then refresh the title and companion windows. Each
 * display switch flips or sets its global and then repaints only what the setting touches. List
 * files are opened through the replaceable g_pOpenInEditor hook, trying a main name and then a
 * fallback. Saving, uploading and printing are handed to other modules.
 */
#include "view/view_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>

#include "app/command_table.h"
#include "app/file_commands.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "output/board_image.h"
#include "output/ftp_upload.h"
#include "output/print_job.h"
#include "output/score_sheet.h"
#include "record/board.h"
#include "record/record.h"
#include "record/record_reader.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "view/board_drawing.h"
#include "view/branch_wnd.h"
#include "view/comment_wnd.h"
#include "view/desktop_launch.h"
#include "view/move_list_wnd.h"
#include "view/narvo_view.h"

// ---- Record edits ------------------------------------------------------------------

void ShowRecordChanged() { UpdateMainTitle(); }

// The undo point is taken before the cut. If TruncateRecordAfter returns null, the result is -1
// and nothing is refreshed.
int DeleteRecordAfterCurrent(CNarvoView*) {
  if (g_Record.pool == nullptr) return -1;
  SaveUndoPoint(u"棋譜の削除");
  if (TruncateRecordAfter(g_Record, g_Record.moveNumber) == nullptr) return -1;
  ShowRecordChanged();
  UpdateDovuWndScroll();
  UpdateBranchWindow();
  return 0;
}

int ClearAllConsumedTimes(CNarvoView* view) {
  // The warning sound comes with the question.
  Ui().PlayWarningSound();
  if (ShowMessage(u"すべての指し手の消費時間を０にしますか？", kMbYesNo | kMbIconQuestion,
                  u"消費時間の一括クリア") != kIdYes)
    return -1;
  SaveUndoPoint(u"消費時間を０");
  // Walks every slot of the pool rather than the current line, so moves in every variation get 0
  // seconds.
  for (int i = 0; i < g_Record.poolCapacity; ++i) SetNodeSeconds(g_Record, g_Record.pool[i], 0);
  InvalidateDovuWnd();
  if (view) {
    // The panel's box reaches one pixel beyond its rectangle.
    PixelRect panel = InfoPanelRect(CurrentCellSize());
    view->Invalidate(QRect(panel.left, panel.top, panel.Width() + 1, panel.Height() + 1), true);
  }
  ShowRecordChanged();
  return 0;
}

// ---- Name-list files -----------------------------------------------------------------

bool OpenInDesktopEditor(const std::u16string& path) {
  QString file = QString::fromStdU16String(path);
  // The desktop's opener starts for a missing file too; the shell's open
  // verb fails for it, and so does this.
  if (!QFileInfo(file).isFile()) return false;
  // Handed over: what goes wrong from here is told about this file, and the
  // fallback is not tried.
  HandToDesktop("xdg-open", {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toStdString()},
                FormatU16(u"テキストファイル(%s)の編集に失敗しました。", path.c_str()));
  return true;
}

OpenInEditorFunction g_pOpenInEditor = OpenInDesktopEditor;

int OpenListFileInEditor(const std::u16string& fileName, const std::u16string& fallbackName) {
  std::u16string first;
  // The main name is tried first, then the fallback. An empty name is skipped, so a row such as
  // {u"", fallback} tries only the fallback.
  for (const std::u16string* name : {&fileName, &fallbackName}) {
    if (name->empty()) continue;
    std::u16string path = g_szProgramFolder + *name + u".txt";
    // The first non-empty path names the file in the error message. If both names are empty, the
    // message gets an empty name.
    if (first.empty()) first = path;
    if (g_pOpenInEditor(path)) return 0;
  }
  Ui().PlayWarningSound();
  ShowMessage(FormatU16(u"テキストファイル(%s)の編集に失敗しました。", first.c_str()),
              kMbOk | kMbIconError);
  return -1;
}

int OpenListFileOfCommand(int id) {
  // 対局者, 棋戦, 戦型, 表題, 持ち時間, 場所, 掲載, ユーザ定義１..５.
  static const char16_t* const kLists[12][2] = {
      {u"player", u"対局者"}, {u"kisen", u"棋戦"},  {u"senkei", u"戦型"}, {u"subj", u"表題"},
      {u"持ち時間", u""},     {u"場所", u""},       {u"", u"掲載"},       {u"user1", u"ユーザ1"},
      {u"user2", u"ユーザ2"}, {u"user3", u"ユーザ3"}, {u"user4", u"ユーザ4"}, {u"user5", u"ユーザ5"},
  };
  // Ids outside the command range return -1 before the 12-row table is indexed.
  if (id < kCmdListFileFirst || id > kCmdListFileLast) return -1;
  // The row is the id's offset from kCmdListFileFirst; for example, offset 4 selects a row whose
  // fallback is empty.
  const auto& list = kLists[id - kCmdListFileFirst];
  return OpenListFileInEditor(list[0], list[1]);
}

// ---- Display switches -------------------------------------------------------------------

void ToggleBoardFlip(CNarvoView* view) {
  g_bBoardFlipped = !g_bBoardFlipped;
  // Coordinates, stands and every square move: the board and its marks are
  // drawn again (in print preview, the preview page).
  if (view) view->InvalidateAll();
}

// Only the two stand labels show the emphasis, so only they are redrawn.
void ToggleTurnEmphasis(CNarvoView* view) {
  g_bEmphasizeTurn = !g_bEmphasizeTurn;
  if (!view) return;
  DrawStandLabel(*view, kSente);
  DrawStandLabel(*view, kGote);
}

void SetLastMoveMarkStyle(CNarvoView* view, int style) {
  g_nLastMoveMark = uint8_t(style);
  if (!view) return;
  // In preview, the whole page is repainted. Otherwise the old mark is cleared and the last move
  // and its origin are drawn in the new style.
  if (g_AppMode == kModePreview) {
    view->InvalidateAll();
    return;
  }
  ClearLastMoveHighlight(*view);
  ShowLastMoveHighlight(*view);
  ShowLastMoveFromHighlight(*view);
}

void ToggleMoveOrigin(CNarvoView* view) {
  g_bShowMoveOrigin = !g_bShowMoveOrigin;
  if (!view) return;
  if (g_bShowMoveOrigin) {
    ShowLastMoveFromHighlight(*view);
    return;
  }
  // The square is read before it is cleared, and it stays cleared even when nothing is erased.
  int square = g_nMarkedFromSquare;
  g_nMarkedFromSquare = 0;
  // Nothing needs erasing when no move is shown or the stored square is not on the board.
  if (g_Record.moveNumber <= 0 || !IsBoardSquare(square)) return;
  SurfacePainter sp(*view);
  // Returns when no painter is available.
  if (!sp.Active()) return;
  QPainter& p = sp.Painter();
  // Order matters: the frame is erased, then the piece is drawn back, then the star points are
  // restored over it.
  EraseSquareFrame(p, square);
  DrawPieceOnSquare(p, square, g_Board.squares[square]);
  RedrawStarPoints(p, square);
  PixelRect r = SquareFrameRect(CurrentCellSize(), square, g_bBoardFlipped != 0);
  // The star point reaches two pixels beyond the frame.
  sp.Touch({r.left - 2, r.top - 2, r.right + 2, r.bottom + 2});
}

void ToggleAppendMode() {
  g_Record.appendMode = !g_Record.appendMode;
  UpdateMainTitle();  // a game's caption tells whether variations are made
}

// ---- Companion windows ---------------------------------------------------------------------

void ToggleMoveListWindow() {
  if (g_bShowMoveListWnd) {
    ShowDovuWnd(false);
    g_bShowMoveListWnd = 0;
  } else {
    // The window is fitted before it is shown, and its scroll is set after.
    FitDovuWndToDesktop();
    ShowDovuWnd(true);
    g_bShowMoveListWnd = 1;
    UpdateDovuWndScroll();
  }
}

void SetMoveListForm(int form) {
  g_nMoveListStyle = form;
  InvalidateDovuWnd();
}

void ToggleSioriNames() {
  g_bShowSioriNames = !g_bShowSioriNames;
  InvalidateDovuWnd();
}

void SetBranchWindowMode(int mode) {
  g_nBranchWndMode = mode;
  // Mode 0 hides the window, mode 1 refreshes and shows it, and any other mode only refreshes its
  // content.
  if (mode == 0) {
    ShowBranchWnd(false);
  } else if (mode == 1) {
    UpdateBranchWindow();
    ShowBranchWnd(true);
  } else {
    UpdateBranchWindow();
  }
}

void SetCommentWindowMode(int mode) {
  // The window is fitted only when the mode rises from below 2 to 2 or more; moving between modes
  // of 2 and above keeps its place.
  if (mode >= 2 && g_nCommentWndMode < 2) FitCommentWindowToDesktop();
  g_nCommentWndMode = uint8_t(mode);
  UpdateCommentWindow();
}

// ---- Hand-overs -------------------------------------------------------------------------------

int SaveCurrentRecord(CNarvoView* view) {
  // The record counts as named when its title is non-empty and differs from the untitled name.
  bool named = !g_szRecordTitle.empty() && g_szRecordTitle != g_szUntitled;
  return named ? SaveFileOverwrite(view) : SaveFileAs(view);
}

void SaveAndUploadByFtp(CNarvoView* view) {
  // A file that could not be written is not sent: the server would get the
  // old one while the user thinks it has the new.
  if (SaveCurrentRecord(view) != 0) return;
  if (ShowMessage(u"棋譜ファイルをFTPでサーバへ送信しますか？", kMbYesNo | kMbIconQuestion,
                  u"FTP送信") != kIdYes)
    return;
  // The wait cursor stays for the whole upload and is restored afterwards.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FtpUploadAll(view);
  QApplication::restoreOverrideCursor();
}

void PrintFromView(CNarvoView* view, int kind) {
  g_nPrintKind = kind;
  // The print kind is stored even while a replay is running, but nothing is printed then.
  if (g_bReplayRunning) return;
  PrintRecordOrPosition(view, true);
  // The view is repainted after printing.
  if (view) view->InvalidateAll();
}

void SaveImageUnderTemplateName(CNarvoView* view) { SaveImageByTemplate(view); }

// ---- Web page ------------------------------------------------------------------------------------

const char16_t g_szMakerWebPage[] = u"https://morivane.example/sorvane/";

void OpenMakerWebPage() {
  // The page is opened with the desktop's browser; a failure is reported with the address in the
  // message.
  const std::u16string page = g_szMakerWebPage;
  OpenWithDesktop(Utf16ToUtf8(page), u"ホームページ(" + page + u")");
}
