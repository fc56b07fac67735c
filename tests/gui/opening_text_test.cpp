// Typing into a dialog as it opens replaces the text it was filled with: the
// keys go to whatever has the focus once the dialog is active, and what the
// dialog then did is read back from the record and the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>

#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "record/board.h"
#include "record/header.h"
#include "record/record.h"
#include "record/text.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "settings/info_dialogs_qt.h"
#include "settings/pro_sheet_qt.h"
#include "settings/settings_sheet_qt.h"
#include "settings/siori_dialogs_qt.h"
#include "settings/small_dialogs_qt.h"
#include "settings/tree_dialog_qt.h"
#include "tests/support/dialog_steps.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/record_building.h"
#include "tests/support/recording_ui.h"
#include "view/narvo_view.h"
#include "view/navigation.h"

namespace {

int Key(int from, int to) { return from | to << 8; }

class OpeningTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEnvDefaults();
    g_AppMode = kModeView;
    InitRecordPool(g_Record, 2000);
    SetInitialBoard(g_Board);
    g_StartBoard = g_Board;
    ClearRecordHeader(g_Record);
    ClearUndoLabel();
    g_szProgramFolder = PathFromNative(home.Path().toStdString()) + u"/";
    g_szDataFolder = g_szProgramFolder;
    // Twelve moves of silvers and pawns.
    for (int k : {Key(77, 76), Key(33, 34), Key(39, 38), Key(71, 72), Key(38, 39), Key(72, 71),
                  Key(39, 38), Key(71, 72), Key(38, 39), Key(72, 71), Key(39, 38), Key(71, 72)})
      AddMoveAndGo(k);
    g_Record.changeCount = 0;
  }
  void TearDown() override {
    SetDialogScript(nullptr);
    SetSheetRunner(nullptr);
    FreeRecordPool(g_Record);
    ResetEnvDefaults();
  }
  // The next dialog gets keys as the user gives them, then OK; any dialog
  // after it is cancelled.
  void TypeIntoNextDialog(const QString& keys) {
    SetDialogScript([this, keys](QDialog& d) {
      if (++opened > 1) return int(QDialog::Rejected);
      d.activateWindow();
      if (!QTest::qWaitForWindowActive(&d)) {
        ADD_FAILURE() << "the dialog never became active";
        return int(QDialog::Rejected);
      }
      QWidget* focus = QApplication::focusWidget();
      if (!focus) {
        ADD_FAILURE() << "nothing has the focus in " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      QTest::keyClicks(focus, keys);
      d.accept();
      return d.result();
    });
  }
  // The same for the next sheet, typed into as it opens on its page.
  void TypeIntoNextSheet(const QString& keys) {
    SetSheetRunner([this, keys](CProSheet& s) {
      ++opened;
      s.show();
      s.activateWindow();
      if (!QTest::qWaitForWindowActive(&s)) {
        ADD_FAILURE() << "the sheet never became active";
        return int(QDialog::Rejected);
      }
      QTest::keyClicks(QApplication::focusWidget(), keys);
      s.ClickOk();
      s.hide();
      return s.result();
    });
  }
  int opened = 0;
  PrivateHome home;
  CNarvoDoc doc;
  RecordingUi ui;
};

TEST_F(OpeningTextTest, TypingReplacesTheFilledInText) {
  struct Case {
    const char* dialog;
    std::function<void()> run;  // opens the dialog with something filled in
    QString keys;
    std::function<std::u16string()> result;
    std::u16string expected;
  };
  const Case cases[] = {
      {"jump to move", [] { GotoMoveNumber(nullptr, 10); JumpToMoveNumber(nullptr); }, "5",
       [] { return FormatU16(u"%d", g_Record.moveNumber); }, u"5"},
      {"bookmark",
       [] {
         GotoMoveNumber(nullptr, 2);
         RegisterSiori(nullptr);
       },
       "opening",
       [] {
         const char16_t* name = GetBookmarkName(NodeIndex(g_Record, g_Record.current), g_Record);
         return std::u16string(name ? name : u"");
       },
       u"opening"},
      {"consumed time",
       [] {
         GetNodeAtMove(3)->seconds = 125;
         EditConsumedTime(nullptr, 3);
       },
       "7", [] { return FormatU16(u"%d", GetNodeAtMove(3)->seconds); }, u"425"},
      {"player names",
       [] {
         g_Record.header.firstPlayer = u"Habu";
         EditPlayerNames(nullptr);
       },
       "Sato", [] { return g_Record.header.firstPlayer; }, u"Sato"},
      {"variation tree",
       [] {
         g_nRecordTree1 = 8;
         AskVariationTreeLayout();
       },
       "12", [] { return FormatU16(u"%d", g_nRecordTree1); }, u"12"},
      {"game information",
       [] {
         g_Record.header.startTime = u"2020/01/01";
         EditGameInfo(nullptr);
       },
       "2021/02/03", [] { return g_Record.header.startTime; }, u"2021/02/03"},
      {"problem information",
       [] {
         g_Record.header.problemNumber = u"No.1";
         EditProblemInfo(nullptr);
       },
       "No.2", [] { return g_Record.header.problemNumber; }, u"No.2"},
      {"typed move",
       [] {
         // Shift+Enter on the board in a game opens it; the move typed is played.
         GotoMoveNumber(nullptr, 12);
         g_AppMode = kModeGame;
         CNarvoView view;
         QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
         g_AppMode = kModeView;
       },
       "2627",
       [] { return FormatU16(u"%d %d", g_Record.moveNumber, NodeMoveKey(*g_Record.current)); },
       FormatU16(u"13 %d", Key(27, 26))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    opened = 0;
    TypeIntoNextDialog(c.keys);
    c.run();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(c.result(), c.expected);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

// A sheet opens on the page last shown; that page's first box takes the
// typing, not the tab strip, each time the sheet opens.
TEST_F(OpeningTextTest, TypingIntoASheetReplacesItsPagesFirstBox) {
  struct Case {
    const char* page;
    int index;
    QString keys;
    std::function<std::u16string()> result;
    std::u16string expected;
  };
  const Case cases[] = {
      {"image file name", 9, "%f", [] { return g_szImageFileNameFormat; }, u"%f"},
      {"history (a spin box)", 11, "5", [] { return FormatU16(u"%d", g_nHistorySize); }, u"5"},
      {"image file name again", 9, "%F", [] { return g_szImageFileNameFormat; }, u"%F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    opened = 0;
    g_nSettingsPage = c.index;
    TypeIntoNextSheet(c.keys);
    DoSettingsSheet(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(c.result(), c.expected);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
