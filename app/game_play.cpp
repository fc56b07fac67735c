/*
 * Runs games on the shared record and board: it starts, continues, resumes and ends them, and runs
 * the one-second clock between turns. StartNewGame stamps the start and enters game mode, then
 * NextTurnOrStop either restarts the clock or ends the game when the record is full. EndGame stops
 * the clock, may set the end date, offers to save and returns to viewing. End commands with a mark
 * enter it as a move before EndGame, and New game resets the header, histories and start board
 * from a settings sheet before StartNewGame.
 */
#include "app/game_play.h"

#include <QFileInfo>
#include <QString>

#include "app/command_table.h"
#include "app/file_commands.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "output/clipboard_copy.h"
#include "output/mail_commands.h"
#include "record/board.h"
#include "record/clock.h"
#include "record/datetime.h"
#include "record/history.h"
#include "record/record.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"
#include "settings/new_game_sheet_qt.h"
#include "settings/small_dialogs_qt.h"  // AddPlayersToNameLists
#include "view/comment_wnd.h"
#include "view/info_panel.h"
#include "view/move_path.h"
#include "view/narvo_view.h"
#include "view/piece_drag.h"
#include "view/position_edit.h"

// Holds the wall-clock seconds when the current turn's clock started; the running time is measured
// from it.
int64_t g_tClockStart = 0;

namespace {

// The record's revision when the game started: a game that entered nothing
// leaves the end date as it was.
uint32_t g_gameStartRevision = 0;

void MakeUnnamed() {
  g_szRecordTitle = g_szUntitled;
  g_szRecordFileName = g_szUntitled;
  g_szRecordFilePath = g_szUntitled;
}

std::u16string TodayAndNow() { return FormatToday() + u" " + FormatNowTime(); }

// 開始日時 of a game started at move 0 when it is empty or left to be set.
void StampStartTime() {
  const RecordHeader before = g_Record.header;
  std::u16string& start = g_Record.header.startTime;
  // Applies only at move 0, so a continued game keeps its start; the placeholder text also counts
  // as unset.
  if (g_Record.moveNumber == 0 && (start.empty() || start == u"（自動設定）")) start = TodayAndNow();
  NoteHeaderEdit(g_Record, before);
}

bool FileExists(const std::u16string& path) {
  return QFileInfo::exists(QString::fromStdU16String(path));
}

void LeaveEditing(CNarvoView* view) {
  if (g_AppMode == kModeEdit || g_AppMode == kModeEditPiece) EndPositionEdit(view);
}

// A resumed game is kept under its own title in the record folder, in the
// standard type.
void SaveResumedGame(CNarvoView* view) {
  // g_nDefaultFormat 1 picks the second format, and the UTF-8 setting then chooses .zr2u or .ZR2,
  // or .dovu or .ZRF.
  const bool zr2 = g_nDefaultFormat == 1;
  SaveToRecordFolder(view, g_szRecordTitle, g_bSaveUtf8 ? (zr2 ? u".zr2u" : u".dovu") : (zr2 ? u".ZR2" : u".ZRF"));
}

void OfferSave(CNarvoView* view) {
  // An unchanged record is never offered; a named record goes straight to the save dialog without
  // asking.
  if (g_Record.changeCount == 0) return;
  if (IsNamedTitle()) {
    SaveRecordViaDialog(view);
    return;
  }
  if (ShowMessage(u"棋譜を保存しますか？", kMbYesNo | kMbIconQuestion, u"棋譜の保存") != kIdYes)
    return;
  // A resumed game with auto-save on is kept in the record folder; otherwise the user picks a
  // name.
  if (g_bResumeGame != 0 && g_bAutoSave != 0) SaveResumedGame(view);
  else SaveFileAs(view);
}

}  // namespace

// ---- The clock -------------------------------------------------------------------------

void StartClock(CNarvoView* view) {
  if (!view) return;
  // If the timer cannot be set, g_bGameClock stays as it was and no start time is taken.
  if (!view->SetTimer(kClockTimer, 1000)) {
    ShowMessage(u"タイマーが使用できません。", kMbOk | kMbIconWarning, g_szAppTitle);
    return;
  }
  g_bGameClock = 1;
  g_nReplayTick = 0;
  DrawInfoRunningTime(view, 0, g_Record.moveNumber - 1);
  g_tClockStart = NowSeconds();
}

void StopClock(CNarvoView* view) {
  if (g_bGameClock != 0 && view) view->KillTimer(kClockTimer);
}

namespace {
// The clamp turns a clock set back into 0 and keeps a very long wait within int.
int RunningSeconds() { return int(std::clamp<int64_t>(NowSeconds() - g_tClockStart, 0, INT32_MAX)); }
}  // namespace

void DrawClockRunningTime(CNarvoView* view) {
  DrawInfoRunningTime(view, RunningSeconds(), g_Record.moveNumber - 1);
}

void DrawClockRunningTime(QPainter& p) {
  DrawInfoRunningTime(p, RunningSeconds(), g_Record.moveNumber - 1);
}

// ---- Start, turn and end ------------------------------------------------------------

void StartNewGame(CNarvoView* view) {
  ClearUndoLabel();
  StampStartTime();
  // Taken after the start stamp, so that stamp alone does not count as input, and EndGame leaves
  // the end date alone for a game in which nothing was entered.
  g_gameStartRevision = g_Record.revision;
  if (g_szRecordTitle.empty()) {
    g_szRecordTitle = g_szUntitled;
    g_szRecordFileName = g_szUntitled;
  }
  g_AppMode = kModeGame;
  RedrawBoardView(view);
  UpdateMainTitle();
  g_tMoveTime = NowSeconds();
  NextTurnOrStop(view);
}

void NextTurnOrStop(CNarvoView* view) {
  const int limit = g_nMaxRecordSizeAtStart;
  // With a limit of 1000 the clock runs on through move 998; at move 999 the message reports 999
  // moves and the game ends.
  if (g_Record.moveNumber < limit - 1) {
    StartClock(view);
    return;
  }
  ShowMessage(FormatU16(u"棋譜の大きさが限界(%d手)に達しましたので、対局を中止します。", limit - 1),
              kMbOk | kMbIconWarning, g_szAppTitle);
  EndGame(view);
}

void EndGame(CNarvoView* view) {
  // No clock runs once the game is over, whichever way it ended.
  StopClock(view);
  ClearUndoLabel();
  DrawInfoMoveTime(view, g_Record.moveNumber);
  DrawInfoMoveTime(view, g_Record.moveNumber - 1);
  // The end date is set only on the main line, with the option on, and when the record has changed
  // since the game started.
  if (!IsInVariation(g_Record.current, g_Record) && g_bAutoEndDate != 0 &&
      g_Record.revision != g_gameStartRevision) {
    const RecordHeader before = g_Record.header;
    g_Record.header.endTime = TodayAndNow();
    NoteHeaderEdit(g_Record, before);
  }
  OfferSave(view);
  g_AppMode = kModeView;
  UpdateCommentWindow();
  UpdateMainTitle();
}

// ---- Continue and resume ----------------------------------------------------------------

void ContinueGame(CNarvoView* view) {
  // An end mark at the current move is taken back first, so play continues from the last real
  // move.
  if (g_Record.moveNumber > 0 && g_Record.current && IsEndNode(*g_Record.current))
    UndoMove(view, kMoveGame, kRedrawSilent);
  LeaveEditing(view);
  // For file type 2 the name becomes the same path with a .zrf extension: "/r/game.kif" gives
  // "/r/game.zrf", while "/r.d/game", whose dot lies before the last slash, gives "/r.d/game.zrf".
  // If that file already exists, the record becomes unnamed instead.
  if (GetCurrentFileType() == 2) {
    std::u16string path = g_szRecordFilePath;
    const size_t slash = path.rfind(u'/');
    const size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) path.resize(dot);
    path += u".zrf";
    if (FileExists(path)) MakeUnnamed();
    else SetCurrentFileName(path);
  }
  g_bResumeGame = 0;
  StartNewGame(view);
}

void ResumeSuspendedGame(CNarvoView* view) {
  RecordNode* cur = g_Record.current;
  // A trailing end mark is undone and then deleted from its parent; its move key is read before
  // the undo moves current away.
  if (g_Record.moveNumber > 0 && cur && IsEndNode(*cur)) {
    const uint16_t key = NodeMoveKey(*cur);
    UndoMove(view, kMoveGame, kRedrawSilent);
    DeleteChildByMove(g_Record.current, key, g_Record);
  } else if (cur && cur->firstChild) {
    // Otherwise the first-child line is followed to its last board move and everything after it is
    // cut, so play resumes at the end of that line.
    while (g_Record.current->firstChild && IsBoardMoveNode(*g_Record.current->firstChild))
      DoMove(view, kMoveQuiet, NodeMoveKey(*g_Record.current->firstChild), kRedrawSilent);
    TruncateRecordAfter(g_Record, g_Record.moveNumber);
  }
  ClearCommentsFrom(g_Record, g_Record.moveNumber + 1);
  // Comments beyond the resume point are cleared, and with nothing played the whole tree is reset.
  if (g_Record.moveNumber == 0) ResetRecordTree(g_Record);
  if (g_szRecordTitle.empty()) g_szRecordTitle = g_szUntitled;
}

void ResumeGameCommand(CNarvoView* view) {
  LeaveEditing(view);
  // With a record loaded and asking on, Cancel stops, Yes must load a file, and No resumes the
  // loaded record. With no record, a file must be loaded.
  if (GetLineLength(g_Record) > 0 && g_bAskReplayOnLoad != 0) {
    const int answer = ShowMessage(u"新しい棋譜を読み込みますか？",
                                   kMbYesNoCancel | kMbIconQuestion, u"再開");
    if (answer == kIdCancel) return;
    if (answer == kIdYes && OpenFileWithDialog(view) != 1) return;
  } else if (GetLineLength(g_Record) == 0) {
    if (OpenFileWithDialog(view) != 1) return;
  }
  g_bResumeGame = 1;
  ResumeSuspendedGame(view);
  StartNewGame(view);
}

// ---- New game ------------------------------------------------------------------------

namespace {

void Remember(const std::u16string& text, HistoryList& history) {
  // Empty values are not kept, and the stored list is loaded before adding so that saving keeps
  // its earlier entries.
  if (text.empty()) return;
  LoadHistory(history);
  AddHistoryItem(text, history);
  SaveHistory(history);
}

}  // namespace

// Called through this pointer, which can be set to another function of the same type; a false
// result means the sheet was dismissed.
NewGameSheetFunction g_pRunNewGameSheet = RunNewGameSheet;

void NewGameCommand(CNarvoView* view) {
  // With confirmation on and unsaved changes, cancelling the save prompt abandons the command.
  if (g_bConfirmSave != 0 && g_Record.changeCount != 0 && AskSaveRecord(view) == kIdCancel) return;
  LeaveEditing(view);
  const RecordHeader& h = g_Record.header;
  NewGameValues values;
  values.handicap = g_Board.handicap;
  values.firstPlayer = h.firstPlayer;
  values.secondPlayer = h.secondPlayer;
  values.firstShortName = h.firstShortName;
  values.secondShortName = h.secondShortName;
  if (!g_pRunNewGameSheet(view, values)) {
    g_AppMode = kModeView;
    UpdateCommentWindow();
    UpdateMainTitle();
    return;
  }
  ApplyNewGame(view, values);
}

void ApplyNewGame(CNarvoView* view, const NewGameValues& v) {
  ClearUndoLabel();
  RecordHeader& h = g_Record.header;
  // Reset to defaults first, so nothing from the previous record survives except what the sheet
  // supplies.
  h = RecordHeader();
  h.event = v.event;
  h.title = v.title;
  h.opening = v.opening;
  h.startTime = v.startTime;
  h.timeLimit = v.timeLimit;
  h.place = v.place;
  h.publishedIn = v.publishedIn;
  for (int i = 0; i < 5; ++i) h.userItems[i] = v.userItems[i];
  // A result of 1 means a future date and above 1 an invalid one; either case only warns, and the
  // date is kept.
  const int date = CheckDateText(h.startTime);
  if (date == 1) ShowMessage(u"開始日時が未来です。", kMbOk | kMbIconWarning, g_szAppTitle);
  else if (date > 1) ShowMessage(u"開始日時が異常です。", kMbOk | kMbIconWarning, g_szAppTitle);
  h.firstShortName = v.firstShortName;
  h.secondShortName = v.secondShortName;
  h.firstPlayer = v.firstPlayer;
  h.secondPlayer = v.secondPlayer;
  // Histories are read when first shown: read it now, or writing it would
  // keep only these names.
  LoadHistory(g_hisPlayers);
  AddPlayersToNameLists();
  if (g_nHistoryModeEvent != 0) Remember(h.event, g_hisEvent);
  if (g_nHistoryModeOpening != 0) Remember(h.opening, g_hisOpening);
  if (g_nHistoryModeTimeLimit != 0) Remember(h.timeLimit, g_hisTimeLimit);
  if (g_nHistoryModePlace != 0) Remember(h.place, g_hisPlace);
  if (g_nHistoryModePublication != 0) Remember(h.publishedIn, g_hisPublication);
  HistoryList* const users[5] = {&g_hisUser1, &g_hisUser2, &g_hisUser3, &g_hisUser4, &g_hisUser5};
  const int modes[5] = {g_nHistoryModeUser, g_nHistoryModeUser2, g_nHistoryModeUser3,
                        g_nHistoryModeUser4, g_nHistoryModeUser5};
  for (int i = 0; i < 5; ++i)
    if (modes[i] != 0) Remember(h.userItems[i], *users[i]);
  if (h.startTime != u"（自動設定）") Remember(h.startTime, g_hisStartDate);
  g_bResumeGame = 0;
  // Handicaps from 0 up to, but not including, kHandicapFree are laid out by SetHandicapBoard on
  // both the board and the start board; any other value keeps the shown board.
  if (v.handicap >= 0 && v.handicap < kHandicapFree) {
    SetHandicapBoard(g_Board, v.handicap);
    SetHandicapBoard(g_StartBoard, v.handicap);
  } else {
    // The moves are recorded against the start: it must be the shown position.
    CopyBoardState(g_StartBoard, g_Board);
    g_StartBoard.handicap = g_Board.handicap = kHandicapFree;
    // A free position is never a standard start: the record keeps its diagram.
    g_Board.notAtStart = CheckStartPosition(g_StartBoard);
  }
  ResetRecordTree(g_Record);
  // A new record: as it stands, with its start date, it is nothing to save.
  StampStartTime();
  MarkRecordUnchanged(g_Record);
  MakeUnnamed();
  StartNewGame(view);
}

// ---- The end commands ---------------------------------------------------------------------

int EndMarkKeyOf(int command) {
  // The end code sits above the low eight bits: a code of 3 gives kEndFrom | 768.
  auto mark = [](int code) { return kEndFrom | code << 8; };
  switch (command) {
    case kCmdResign: return mark(kEndResign);
    case kCmdSuspend:
    case kCmdSuspendAndMail: return mark(kEndSuspend);
    case kCmdEndIllegalLoss: return mark(kEndIllegalLoss);
    case kCmdEndIllegalWin: return mark(kEndIllegalWin);
    case kCmdEndImpasse: return mark(kEndImpasse);
    case kCmdEndRepetition: return mark(kEndRepetition);
    case kCmdEndNoMate: return mark(kEndNoMate);
    case kCmdEndTimeLoss: return mark(kEndTimeLoss);
    case kCmdEndMate: return mark(kEndMate);
    // Ending with no mark gives 0; an unknown command gives -1, which EnterEndMark ignores.
    case kCmdEndInput: return 0;
    default: return -1;
  }
}

void EnterEndMark(CNarvoView* view, int command) {
  const int key = EndMarkKeyOf(command);
  if (key < 0) return;
  // A piece picked by a click would otherwise stay lifted into viewing.
  if (g_AppMode == kModeGamePiece || g_nDragState != 0) {
    CancelPieceDrag(view);
    if (g_AppMode == kModeGamePiece) g_AppMode = kModeGame;
  }
  if (key == 0) {
    StopClock(view);
    EndGame(view);
    return;
  }
  // The end mark goes in as a game move; when DoMove reports it declined, no mark is recorded and
  // the clock restarts.
  if (DoMove(view, kMoveGame, key, kRedrawSound) == kDoMoveDeclined) {
    // The user kept the record: the game goes on.
    g_AppMode = kModeGame;
    NextTurnOrStop(view);
    return;
  }
  EndGame(view);
  // The mail is copied and written only after the game has ended and the save was offered; it is
  // sent only with automatic mail on.
  if (command == kCmdSuspendAndMail) {
    CopyMail1ToClipboard(view);
    WriteMailFile(view);
    if (g_bNetMailAuto != 0) SendRecordByMail(view);
  }
}
