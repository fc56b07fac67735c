// Every path the settings hold, set through its own dialog in a folder chain
// far deeper than 1023 units, comes back whole after the settings file is
// written and read as at a restart; one that no path setting can hold is
// refused with a message naming it, and nothing is cut or stored.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>

#include <functional>
#include <string>

#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/tool_menu.h"
#include "record/board.h"
#include "record/record.h"
#include "settings/dialog_runner_qt.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "settings/piece_dlg_qt.h"
#include "settings/pro_sheet_qt.h"
#include "settings/settings_pages_qt.h"
#include "settings/settings_sheet_qt.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"
#include "tests/support/view_images.h"
#include "view/board_drawing.h"
#include "view/board_geometry.h"
#include "view/display_settings.h"
#include "view/info_panel.h"
#include "view/narvo_view.h"
#include "view/piece_images.h"

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// The colour of every piece of the user's sheets below.
const QRgb kSheetColour = qRgb(42, 85, 212);

// A user's piece sheet in the wide form, 20 x 20 cells: the 16 pieces in
// kSheetColour, the eight masks black (each piece fills its cell).
bool WritePieceSheet(const std::u16string& path) {
  QImage sheet(480, 40, QImage::Format_RGB32);
  sheet.fill(Qt::black);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 16 * 20; ++x) sheet.setPixel(x, y, kSheetColour);
  return sheet.save(QString::fromStdU16String(path), "BMP");
}

class PathSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEnvDefaults();
    savedDataFolder_ = g_szDataFolder;
    savedEnvFolder_ = g_szEnvFolder;
    // The settings file, and the behaviour page's history.
    g_szDataFolder = g_szEnvFolder = home_.Path().toStdU16String() + u"/";
    g_AppMode = kModeView;
    g_nDpiY = 96;
    g_dDpiScaleX = 1.0;
    UpdateInfoLineHeight();
    CreateAppPalette();
    LoadPieceBitmaps();
    InitRecordPool(g_Record, 200);
    SetInitialBoard(g_Board);
    CopyBoardState(g_StartBoard, g_Board);
  }
  void TearDown() override {
    SetDialogScript(nullptr);
    SetSheetRunner(nullptr);
    g_szDataFolder = savedDataFolder_;
    g_szEnvFolder = savedEnvFolder_;
    FreeRecordPool(g_Record);
    FreePieceBitmaps();
    DeleteAppPalette();
    ResetEnvDefaults();
    g_nCellWidth = 31;
    g_nCellHeight = 32;
  }

  // A chain of real folders under the scratch folder, its path past 1100
  // units, each name within the system's 255 bytes.
  std::u16string DeepFolder() {
    QString folder = home_.Path();
    const QString name = QStringLiteral("深い階層") + QString(180, u'x');
    while (folder.size() <= 1100) folder += u'/' + name;
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder.toStdU16String() + u"/";
  }

  // The settings written at exit and read at the next start.
  void Restart() {
    ASSERT_EQ(WriteEnvAtExit(), 0);
    ResetEnvDefaults();
    ASSERT_EQ(ReadEnvAtStart(), 0);
  }

  PrivateHome home_;
  std::u16string savedDataFolder_, savedEnvFolder_;
  RecordingUi ui_;
  CNarvoDoc doc_;
};

// Runs a dialog's command with a script that types the text and presses OK.
// A dialog that stays open (the text refused) is cancelled. True when it
// closed with OK.
bool OkThroughDialog(const std::function<void()>& command,
                     const std::function<void(QDialog&)>& type) {
  bool accepted = false;
  SetDialogScript([&](QDialog& d) {
    type(d);
    d.accept();
    accepted = d.result() == QDialog::Accepted;
    if (!accepted) d.reject();
    return d.result();
  });
  command();
  SetDialogScript(nullptr);
  return accepted;
}

// The same for a page of the settings sheet.
template <class Page>
bool OkThroughSheet(int pageIndex, const std::function<void(Page&)>& type) {
  bool accepted = false;
  SetSheetRunner([&](CProSheet& sheet) {
    EXPECT_TRUE(sheet.SetActivePage(pageIndex));
    type(*dynamic_cast<Page*>(sheet.Page(pageIndex)));
    sheet.ClickOk();
    accepted = sheet.result() == QDialog::Accepted;
    if (!accepted) sheet.ClickCancel();
    return sheet.result();
  });
  DoSettingsSheet(nullptr);
  SetSheetRunner(nullptr);
  return accepted;
}

struct PathCase {
  const char* name;
  std::u16string* setting;
  std::function<bool(const std::u16string& path)> enter;
};

std::vector<PathCase> Cases() {
  auto pieces = [](const std::u16string& p) {
    return OkThroughDialog([] { EditBoardPieceSettings(nullptr); }, [&](QDialog& d) {
      auto& dlg = static_cast<CPieceDlg&>(d);
      dlg.ExternalCheck()->setChecked(true);
      dlg.FileEdit()->setText(Q(p));
    });
  };
  auto tool = [](int entry, bool argument) {
    return [entry, argument](const std::u16string& p) {
      return OkThroughDialog(EditToolMenu, [&](QDialog& d) {
        auto& dlg = static_cast<CToolMenuDlg&>(d);
        dlg.EntryCombo()->setCurrentIndex(entry);
        (argument ? dlg.ArgsEdit() : dlg.CommandEdit())->setText(Q(p));
      });
    };
  };
  auto database = [](bool problem) {
    return [problem](const std::u16string& p) {
      return OkThroughSheet<CMiscPage>(7, [&](CMiscPage& page) {
        (problem ? page.problemDb : page.recordDb)->setText(Q(p));
      });
    };
  };
  return {
      {"駒BMP", &g_szPieceBmpFile, pieces},
      {"ユーザWAVE", &g_szUserWave,
       [](const std::u16string& p) {
         return OkThroughSheet<CSndPage>(4, [&](CSndPage& page) {
           page.sound->button(4)->click();
           page.wave->setText(Q(p));
         });
       }},
      {"ツールコマンド2", &g_szToolCommand[1], tool(1, false)},
      {"ツール引数4", &g_szToolArgs[3], tool(3, true)},
      {"棋譜データベース", &g_szRecordDbProgram, database(false)},
      {"詰将棋データベース", &g_szProblemDbProgram, database(true)},
      {"メール追加名", &g_szMailAppendName,
       [](const std::u16string& p) {
         return OkThroughSheet<CMailPage>(3, [&](CMailPage& page) {
           page.saveMode->button(2)->click();
           page.appendName->setText(Q(p));
         });
       }},
  };
}

TEST_F(PathSettingsTest, DeepPathsComeBackWholeAndTooLongOnesAreRefused) {
  const std::u16string folder = DeepFolder();
  // No path setting can hold it: more units than any path the system names.
  const std::u16string tooLong = folder + std::u16string(kEnvFilePathCapacity, u'y');
  for (const PathCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ResetEnvDefaults();
    ui_.boxes.clear();
    const std::u16string path = folder + u"ファイル.bmp";
    ASSERT_GT(path.size(), 1100u);
    ASSERT_TRUE(WritePieceSheet(path));
    if (!c.enter(path)) {
      ADD_FAILURE() << "refused";
      continue;
    }
    EXPECT_EQ(*c.setting, path);
    Restart();
    EXPECT_EQ(*c.setting, path);

    EXPECT_FALSE(c.enter(tooLong));
    EXPECT_EQ(*c.setting, path);
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.back().text, EnvPathTooLongMessage(tooLong));
  }
  // The box names the path by its start and its end, short enough to be
  // read whole on any screen.
  const std::u16string shown = EnvPathTooLongMessage(tooLong);
  EXPECT_LT(shown.size(), 200u);
  EXPECT_EQ(shown.rfind(u"パスが長過ぎます。(" + tooLong.substr(0, 20), 0), 0u);
  EXPECT_TRUE(shown.ends_with(tooLong.substr(tooLong.size() - 20) + u")"));
}

// The mail folder is held with the separator it ends in: one that fits
// only without it is refused as too long, not kept to lose its separator
// (or the folder) at the next start.
TEST_F(PathSettingsTest, TheMailFolderIsHeldWithItsSeparator) {
  const std::u16string fits = u"/" + std::u16string(kEnvFilePathCapacity - 3, u'f');
  const std::u16string tooLong = fits + u"f";
  auto enter = [](const std::u16string& folder) {
    return OkThroughSheet<CMailPage>(3, [&](CMailPage& page) { page.path->setText(Q(folder)); });
  };
  ASSERT_TRUE(enter(fits));
  Restart();
  EXPECT_EQ(g_szCommFolder, fits + u"/");
  EXPECT_FALSE(enter(tooLong));
  EXPECT_EQ(g_szCommFolder, fits + u"/");
  ASSERT_FALSE(ui_.boxes.empty());
  EXPECT_EQ(ui_.boxes.back().text, EnvPathTooLongMessage(tooLong));
}

// The user's piece sheet in a deep folder is loaded when chosen and again
// after a restart: the board draws its pieces.
TEST_F(PathSettingsTest, APieceSheetInADeepFolderIsDrawnAfterARestart) {
  const std::u16string path = DeepFolder() + u"駒.bmp";
  ASSERT_GT(path.size(), 1100u);
  ASSERT_TRUE(WritePieceSheet(path));

  ASSERT_TRUE(OkThroughDialog([] { EditBoardPieceSettings(nullptr); }, [&](QDialog& d) {
    auto& dlg = static_cast<CPieceDlg&>(d);
    dlg.ExternalCheck()->setChecked(true);
    dlg.FileEdit()->setText(Q(path));
  }));
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_EQ(g_bExternalPieces, 1);
  EXPECT_EQ(g_nCellWidth, 20);

  FreePieceBitmaps();
  Restart();
  g_nCellWidth = 31;
  g_nCellHeight = 32;
  LoadPieceBitmaps();
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_EQ(g_szPieceBmpFile, path);
  ASSERT_EQ(g_bExternalPieces, 1);
  EXPECT_EQ(g_nCellWidth, 20);

  CNarvoView view;
  const CellSize c = CurrentCellSize();
  view.resize(CalcBoardWindowWidth(c, 1.0), 9 * c.h + 70 + 2 * c.pad);
  const QImage shown = ShownViewImage(view);
  const PixelRect square = SquareRect(c, 77, false);  // the first player's pawn
  EXPECT_EQ(shown.pixel((square.left + square.right) / 2, (square.top + square.bottom) / 2),
            kSheetColour);
}

}  // namespace
