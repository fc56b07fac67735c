// The colour, font and board-and-piece commands through their chooser seams:
// what goes into the settings and what the view shows afterwards.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <memory>
#include <optional>
#include <string>

#include "app/file_commands.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "record/board.h"
#include "record/record.h"
#include "settings/env.h"
#include "settings/piece_dlg_qt.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/record_building.h"
#include "tests/support/recording_ui.h"
#include "tests/support/view_images.h"
#include "view/board_drawing.h"
#include "view/display_settings.h"
#include "view/info_panel.h"
#include "view/narvo_view.h"
#include "view/piece_images.h"

namespace {

// What the choosers answer: nothing (Cancel) when unset.
std::optional<EnvColor> g_colourAnswer;
// Each of the three *Offered globals is overwritten on every chooser call, Cancel included, so
// right after a command it holds what the chooser was started from; the globals outlive a test,
// and SetUp clears only the answers.
EnvColor g_colourOffered;
std::optional<QFont> g_fontAnswer;
QFont g_fontOffered;
std::optional<BoardPieceChoice> g_pieceAnswer;
BoardPieceChoice g_pieceOffered;

// A chooser seam that records what it was offered and gives the scripted answer.
template <typename T, std::optional<T>& answer, T& offered>
bool Answer(T& value) {
  // The offer is recorded before the answer is looked at, so a cancelled call still shows what the
  // command handed over; on Cancel value is left as it was and false tells the command to keep its
  // setting.
  offered = value;
  if (!answer) return false;
  value = *answer;
  return true;
}
// Each instantiation is bound to its own globals by template arguments, so the three seams are
// plain functions with no captures and can go where g_pChooseColor and the other pointers expect a
// function.
constexpr auto AnswerColour = Answer<EnvColor, g_colourAnswer, g_colourOffered>;
constexpr auto AnswerFont = Answer<QFont, g_fontAnswer, g_fontOffered>;
constexpr auto AnswerPieces = Answer<BoardPieceChoice, g_pieceAnswer, g_pieceOffered>;

// Packs from into the low byte and to into the bits above it: Key(77, 76) is 77 | 76 << 8 = 77 +
// 19456 = 19533.
constexpr int Key(int from, int to) { return from | to << 8; }

class DisplaySettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureQtApp();
    // Settings are reset before the palette, bitmaps and grains are loaded, so whatever those read
    // comes from defaults and not from an earlier test.
    ResetEnvDefaults();
    g_AppMode = kModeView;
    g_nDpiY = 96;
    CreateAppPalette();
    LoadPieceBitmaps();
    LoadBoardGrain();
    LoadStandGrain();
    UpdateInfoLineHeight();
    InitRecordPool(g_Record, 200);
    SetInitialBoard(g_Board);
    CopyBoardState(g_StartBoard, g_Board);
    g_pChooseColor = AnswerColour;
    g_pChooseFont = AnswerFont;
    g_pBoardPieceDialog = AnswerPieces;
    // The answers are cleared after the seams go in, so a command run without setting one is a
    // Cancel.
    g_colourAnswer.reset();
    g_fontAnswer.reset();
    g_pieceAnswer.reset();
    MakeView();
  }
  void TearDown() override {
    // The view goes first, while the record pool, bitmaps and palette it may still use are alive.
    view.reset();
    FreeRecordPool(g_Record);
    FreePieceBitmaps();
    DeleteAppPalette();
    ResetEnvDefaults();
    // The cell size is put back to 31 by 32 after the reset, so a test that changed it leaves
    // nothing for the next one.
    g_nCellWidth = 31;
    g_nCellHeight = 32;
  }
  void MakeView() {
    CellSize c = CurrentCellSize();
    view = std::make_unique<CNarvoView>();
    // Width from the cell size; height is nine rows plus 70 plus the coordinate padding on both
    // sides. Showing it once here gives later comparisons a shown image to start from.
    view->resize(CalcBoardWindowWidth(c, 1.0), 9 * c.h + 70 + 2 * c.pad);
    ShownViewImage(*view);
  }
  // A red spot in the view's image, shown as it is: it stays until the view
  // is painted again.
  QPoint Spot() {
    QPoint at = view->rect().center();
    {
      // The painter's scope ends before Invalidate, so the red pixels are finished in the image
      // when it is next shown.
      QPainter p(&view->Image());
      p.fillRect(QRect(at, QSize(3, 3)), Qt::red);
    }
    view->Invalidate(QRect(at, QSize(3, 3)), false);
    return at;
  }
  // Only the spot's top-left pixel is checked, and any colour but pure red counts as a repaint.
  bool Repainted(QPoint spot) { return ShownViewImage(*view).pixel(spot) != qRgb(255, 0, 0); }

  RecordingUi ui;
  CNarvoDoc doc;
  std::unique_ptr<CNarvoView> view;
};

TEST_F(DisplaySettingsTest, ColourCommandsStoreTheChoiceAndShowIt) {
  struct Case {
    const char* name;
    void (*command)(CNarvoView*);
    EnvColor* setting;
    // -1 means there is no palette entry to check for this setting.
    int paletteEntry;  // -1 none
    bool repaints;
  };
  const Case cases[] = {
      {"background", ChooseBackgroundColor, &g_rgbBackground, -1, true},
      {"last piece", ChooseLastPieceColor, &g_rgbLastPiece, kPalLastPiece, true},
      {"last from", ChooseLastFromColor, &g_rgbLastFrom, -1, true},
      {"last move", ChooseLastMoveColor, &g_rgbCurrentMove, -1, false},
      {"variation", ChooseVariationColor, &g_rgbVariation, -1, false},
      {"board", ChooseBoardColor, &g_rgbBoard, kPalBoard, true},
  };
  const EnvColor chosen{12, 34, 56};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept to check both that the chooser was offered the current value and that Cancel left it.
    const EnvColor before = *c.setting;
    // Cancel changes nothing.
    QPoint spot = Spot();
    c.command(view.get());
    EXPECT_EQ(g_colourOffered, before);
    EXPECT_EQ(*c.setting, before);
    EXPECT_FALSE(Repainted(spot));

    // Answers again with a value every case then expects in its setting.
    g_colourAnswer = chosen;
    spot = Spot();
    c.command(view.get());
    // Cleared at once so the next case's first call is a Cancel again.
    g_colourAnswer.reset();
    EXPECT_EQ(*c.setting, chosen);
    if (c.paletteEntry >= 0) {
      EXPECT_EQ(GetPaletteColor(c.paletteEntry), qRgb(12, 34, 56));
    }
    // The last-move and variation colours are expected to leave the centre spot alone; the rest
    // redraw over it.
    EXPECT_EQ(Repainted(spot), c.repaints);
    // Whatever part was redrawn, the shown image has to match a full fresh paint, so no stale area
    // is left.
    EXPECT_EQ(ShownViewImage(*view), FreshViewPaint(*view));
  }
}

TEST_F(DisplaySettingsTest, TheSameBoardOrStandColourAgainChangesNothing) {
  for (EnvColor* setting : {&g_rgbBoard, &g_rgbPieceBox}) {
    // The answer is the setting's own value, so the command is handed no change.
    g_colourAnswer = *setting;
    SetPaletteColor(kPalBoard, qRgb(1, 2, 3));  // would be put back by a change
    SetPaletteColor(kPalPieceBox, qRgb(1, 2, 3));
    QPoint spot = Spot();
    (setting == &g_rgbBoard ? ChooseBoardColor : ChooseStandColor)(view.get());
    EXPECT_EQ(GetPaletteColor(kPalBoard), qRgb(1, 2, 3));
    EXPECT_EQ(GetPaletteColor(kPalPieceBox), qRgb(1, 2, 3));
    EXPECT_FALSE(Repainted(spot));
  }
}

TEST_F(DisplaySettingsTest, StandColourRedrawsBothStands) {
  g_nStandKind = 2;  // plain stands show the colour
  // Rebuilt so the view is laid out with the stand kind just set.
  MakeView();
  g_colourAnswer = EnvColor{10, 200, 10};
  ChooseStandColor(view.get());
  EXPECT_EQ(g_rgbPieceBox, (EnvColor{10, 200, 10}));
  EXPECT_EQ(GetPaletteColor(kPalPieceBox), qRgb(10, 200, 10));
  QImage shown = ShownViewImage(*view);
  EXPECT_EQ(shown, FreshViewPaint(*view));
  for (int side : {kSente, kGote}) {
    // A pixel 3 in from the left and 4 up from the bottom of each side's stand is checked for the
    // new colour.
    PixelRect r = StandRect(CurrentCellSize(), side, false);
    EXPECT_EQ(shown.pixel(r.left + 3, r.bottom - 4), qRgb(10, 200, 10));
  }
}

TEST_F(DisplaySettingsTest, LastPieceColourIsTheSquareColourUnderTheSquareMark) {
  g_nLastMoveMark = 3;
  const EnvColor piece = g_rgbLastPiece;
  g_colourAnswer = EnvColor{200, 10, 10};
  ChooseLastPieceColor(view.get());
  // With mark kind 3 the command works on g_rgbLastSquare: it is offered 206,132,57, and the
  // answer lands there while g_rgbLastPiece is left as it was.
  EXPECT_EQ(g_colourOffered, (EnvColor{206, 132, 57}));
  EXPECT_EQ(g_rgbLastSquare, (EnvColor{200, 10, 10}));
  EXPECT_EQ(g_rgbLastPiece, piece);
}

// With DrawBoard alone the marks over the board would vanish while they
// still count as shown.
TEST_F(DisplaySettingsTest, BoardColourAndCoordinateFontKeepTheLastMoveMarks) {
  // One move from 77 to 76 gives the board last-move marks; invalidating and showing the view puts
  // them on screen before the commands run.
  AddMoveAndGo(Key(77, 76));
  view->InvalidateAll();
  ShownViewImage(*view);
  g_colourAnswer = EnvColor{250, 250, 200};
  ChooseBoardColor(view.get());
  QImage shown = ShownViewImage(*view);
  EXPECT_EQ(shown, FreshViewPaint(*view));
  PixelRect from = SquareRect(CurrentCellSize(), 77, false);
  // A pixel just inside square 77's corner; the same value is checked again after the font change.
  EXPECT_EQ(shown.pixel(from.left + 2, from.top + 2), qRgb(224, 178, 131));

  g_fontAnswer = QFont(QStringLiteral("IPAGothic"));
  g_fontAnswer->setPointSize(10);
  ChooseCoordFont(view.get());
  shown = ShownViewImage(*view);
  EXPECT_EQ(shown, FreshViewPaint(*view));
  EXPECT_EQ(shown.pixel(from.left + 2, from.top + 2), qRgb(224, 178, 131));
}

TEST_F(DisplaySettingsTest, FontCommandsStoreFaceSizeWeightAndItalic) {
  auto font = [](const char* family, double points, bool bold, bool italic) {
    QFont f(QString::fromUtf8(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
  };
  struct Case {
    const char* name;
    void (*command)(CNarvoView*);
    EnvFont* setting;
    QFont answer;
    EnvFont expected;
  };
  // The family the settings face maps to here, used as the answer in the kept-face case.
  const std::u16string gothic = MapFontFace(u"ＭＳ ゴシック");
  // Sizes: the info font is stored as negative pixels at 96 dpi, so 12 points are 12 * 96 / 72 =
  // 16, stored -16, and 9 points -12; the move-list and comment fonts are stored in tenths of a
  // point, 120 and 105. Weight is 700 bold, 400 otherwise.
  const Case cases[] = {
      {"move list", ChooseDovuFont, &g_fontMoveListPt, font("IPAMincho", 12, true, false),
       {u"IPAMincho", 120, 700, 0}},
      {"info", ChooseInfoFont, &g_fontInfo, font("IPAPGothic", 12, false, true),
       {u"IPAPGothic", -16, 400, 1}},
      // The face kept as offered keeps the name the settings file uses.
      {"info kept", ChooseInfoFont, &g_fontInfo,
       font(std::string(QString::fromStdU16String(gothic).toUtf8()).c_str(), 9, false, false),
       {u"ＭＳ ゴシック", -12, 400, 0}},
      {"coordinates", ChooseCoordFont, &g_fontCoords, font("IPAGothic", 20, false, false),
       {u"IPAGothic", -21, 400, 0}},
      {"comment", ChooseCommentFont, &g_fontCommentPt, font("IPAMincho", 10.5, false, false),
       {u"IPAMincho", 105, 400, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case, since the info case before it changes g_fontInfo and the kept-face case must
    // start from the default.
    ResetEnvDefaults();
    const EnvFont before = *c.setting;
    c.command(view.get());  // Cancel
    EXPECT_EQ(*c.setting, before);
    g_fontAnswer = c.answer;
    c.command(view.get());
    g_fontAnswer.reset();
    EXPECT_EQ(*c.setting, c.expected);
  }
  // The chooser starts from the setting: 13 pixels at 96 dpi are 9.75 points.
  ResetEnvDefaults();
  ChooseInfoFont(view.get());
  EXPECT_DOUBLE_EQ(g_fontOffered.pointSizeF(), 9.75);
  // A setting of 120 tenths, bold and italic, should come back to the chooser as 12 points, bold
  // and italic.
  g_fontMoveListPt = {u"ＭＳ 明朝", 120, 700, 1};
  ChooseDovuFont(view.get());
  EXPECT_DOUBLE_EQ(g_fontOffered.pointSizeF(), 12);
  EXPECT_TRUE(g_fontOffered.bold());
  EXPECT_TRUE(g_fontOffered.italic());
}

TEST_F(DisplaySettingsTest, InfoFontChangeRedrawsThePanelWithItsLineHeight) {
  const int before = g_nInfoLineHeight;
  QFont big(QStringLiteral("IPAGothic"));
  big.setPointSize(14);
  g_fontAnswer = big;
  ChooseInfoFont(view.get());
  // The line height is recomputed from the new font; 14 points must come out taller than the
  // default.
  EXPECT_GT(g_nInfoLineHeight, before);
  EXPECT_EQ(ShownViewImage(*view), FreshViewPaint(*view));
}

// ---- Board and pieces ---------------------------------------------------------------

TEST(PiecesChangedRule, Table) {
  struct Case {
    int oldExt;
    const char16_t* oldFile;
    int oldSet;
    int newExt;
    const char16_t* newFile;
    int newSet;
    bool changed;
  };
  const Case cases[] = {
      {0, u"", 4, 1, u"", 4, true},                      // flag on
      {1, u"/a.bmp", 4, 0, u"/a.bmp", 4, true},          // flag off
      {0, u"", 4, 0, u"", 6, true},                      // another set
      {0, u"/a.bmp", 4, 0, u"/b.bmp", 4, false},         // the file does not count while off
      {1, u"/a.bmp", 4, 1, u"/A.BMP", 6, false},         // neither case nor set while on
      {1, u"/a.bmp", 4, 1, u"/b.bmp", 4, true},
      {0, u"", 4, 0, u"", 4, false},
  };
  // Read from these rows: with the external flag off only the set number counts; with it on only
  // the file path counts, compared without regard to case, and the set is ignored; the flag
  // changing counts either way.
  for (const Case& c : cases)
    EXPECT_EQ(PiecesChanged(c.oldExt, c.oldFile, c.oldSet, c.newExt, c.newFile, c.newSet), c.changed)
        << c.oldExt << c.newExt << c.oldSet << c.newSet;
}

class BoardPieceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEnvDefaults();
    // Saved so TearDown can put it back once the frame, which writes settings at its end, is gone.
    savedEnvFolder = g_szEnvFolder;
    g_szEnvFolder = home.Path().toStdU16String() + u"/";  // the frame writes the settings at the end
    g_AppMode = kModeView;
    g_nDpiY = 96;
    g_dDpiScaleX = 1.0;
    // Set 4 is where the size tests begin.
    g_nPieceSet = 4;
    UpdateInfoLineHeight();
    CreateAppPalette();
    LoadPieceBitmaps();
    LoadBoardGrain();
    LoadStandGrain();
    InitRecordPool(g_Record, 200);
    SetInitialBoard(g_Board);
    CopyBoardState(g_StartBoard, g_Board);
    g_pBoardPieceDialog = AnswerPieces;
    g_pieceAnswer.reset();
    frame = std::make_unique<CMainFrame>();
  }
  void TearDown() override {
    // The frame ends before the folder is restored, so what it writes at its end goes into the
    // private home.
    frame.reset();
    g_szEnvFolder = savedEnvFolder;
    FreeRecordPool(g_Record);
    FreePieceBitmaps();
    DeleteAppPalette();
    ResetEnvDefaults();
    g_nCellWidth = 31;
    g_nCellHeight = 32;
  }
  void Choose(BoardPieceChoice choice) {
    g_pieceAnswer = choice;
    // The answer is cleared after the call, so a later EditBoardPieceSettings without Choose is a
    // Cancel.
    EditBoardPieceSettings(frame->View());
    g_pieceAnswer.reset();
  }
  PrivateHome home;
  std::u16string savedEnvFolder;
  RecordingUi ui;
  CNarvoDoc doc;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(BoardPieceTest, ALargerSetGrowsTheInfoFontAndTheWindow) {
  Choose({0, 1, 3, 0, u""});  // 大二文字
  EXPECT_EQ(g_nPieceSet, 6);
  EXPECT_EQ(g_nCellWidth, 40);
  EXPECT_EQ(g_nCellHeight, 45);
  EXPECT_EQ(g_fontInfo.size, -15);
  const int d = 2 * CurrentCellSize().pad;  // the board's growth for its coordinates
  // The width is 15 cells plus 133 plus the coordinate padding: cells 40 wide give 15 * 40 + 133 =
  // 733, the default 31 gives 15 * 31 + 133 = 598.
  EXPECT_EQ(frame->width(), 733 + d);
  EXPECT_TRUE(ui.boxes.empty());
  // The dialog was given the stored choice as list indices.
  EXPECT_EQ(g_pieceOffered.pieceIndex, 1);
  EXPECT_EQ(g_pieceOffered.standKind, 1);

  Choose({0, 1, 1, 0, u""});  // back to the small set
  EXPECT_EQ(g_fontInfo.size, -13);
  EXPECT_EQ(frame->width(), 15 * 31 + 133 + d);
}

// The board grows to frame larger coordinates, and the window with it; a
// smaller font gives the room back.
TEST_F(BoardPieceTest, CoordinateFontSizesTheBoardAndTheWindow) {
  // This fixture does not install the font seam, so the test puts it in and restores the saved
  // pointer after the second choice.
  const auto chooser = g_pChooseFont;
  g_pChooseFont = AnswerFont;
  const int pad = CurrentCellSize().pad;
  QFont big(QStringLiteral("IPAGothic"));
  big.setPointSize(16);
  g_fontAnswer = big;
  ChooseCoordFont(frame->View());
  const int grown = CurrentCellSize().pad;
  EXPECT_GT(grown, pad);
  EXPECT_EQ(frame->width(), CalcBoardWindowWidth());
  // 598 for 31-wide cells, plus the grown padding on both sides.
  EXPECT_EQ(frame->width(), 15 * 31 + 133 + 2 * grown);
  QFont small(QStringLiteral("IPAMincho"));
  small.setPointSize(6);
  g_fontAnswer = small;
  ChooseCoordFont(frame->View());
  g_fontAnswer.reset();
  g_pChooseFont = chooser;
  EXPECT_LT(CurrentCellSize().pad, pad);
  EXPECT_EQ(frame->width(), CalcBoardWindowWidth());
}

TEST_F(BoardPieceTest, ASetOfTheSameSizeKeepsTheFont) {
  // A size not produced by any set: it surviving shows that a set with the same cell size leaves
  // the font alone.
  g_fontInfo.size = -11;
  Choose({0, 1, 0, 0, u""});  // set 3, as small as set 4
  EXPECT_EQ(g_nPieceSet, 3);
  EXPECT_EQ(g_fontInfo.size, -11);
  // Cancel keeps everything.
  EditBoardPieceSettings(frame->View());
  EXPECT_EQ(g_nPieceSet, 3);
}

TEST_F(BoardPieceTest, AnExternalSheetSizesTheFontByItsCells) {
  QImage sheet(480, 40, QImage::Format_RGB32);  // wide form: 20 x 20 cells
  sheet.fill(Qt::white);
  const QString path = home.Path() + "/pieces.bmp";
  ASSERT_TRUE(sheet.save(path, "BMP"));
  Choose({0, 1, 1, 1, path.toStdU16String()});
  EXPECT_EQ(g_bExternalPieces, 1);
  EXPECT_EQ(g_nCellWidth, 20);
  // Cells 20 wide give an info size of -8, against -13 at 31 and -15 at 40 in the tests above.
  EXPECT_EQ(g_fontInfo.size, -8);
  EXPECT_TRUE(ui.boxes.empty());

  // A sheet that cannot be read: reported, and the built-in set is back.
  Choose({0, 1, 1, 1, (home.Path() + "/missing.bmp").toStdU16String()});
  // One box for the unreadable file, and the cell width is back to the built-in 31.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(g_bExternalPieces, 0);
  EXPECT_EQ(g_nCellWidth, 31);
}

TEST_F(BoardPieceTest, FacesChangeTheGrain) {
  ASSERT_FALSE(g_BoardGrain.isNull());
  CNarvoView view;
  view.resize(CalcBoardWindowWidth(CurrentCellSize(), 1.0), 9 * g_nCellHeight + 70);
  ShownViewImage(view);
  // Board kind 2 with the pieces' fields unchanged, so only the board and its grain should change.
  g_pieceAnswer = BoardPieceChoice{2, 2, 1, 0, u""};
  EditBoardPieceSettings(&view);
  EXPECT_EQ(g_nBoardKind, 2);
  EXPECT_TRUE(g_BoardGrain.isNull());
  EXPECT_EQ(g_fontInfo.size, -13);  // the pieces did not change
  QImage shown = ShownViewImage(view);
  EXPECT_EQ(shown, FreshViewPaint(view));
  PixelRect board = BoardRect(CurrentCellSize());
  EXPECT_EQ(shown.pixel(board.left + 2, board.top + 2), qRgb(237, 170, 86));
}

TEST(PieceDialog, EnableRulesAndBrowse) {
  EnsureQtApp();
  ResetEnvDefaults();
  std::u16string folderAsked, titleAsked;
  // The file dialog seam records the title and start folder it is given and answers with a path
  // that holds a space; the old seam is kept for restoring at the end.
  FileDialogFunction saved = SetFileDialog([&](CNarvoView*, FileDialogRequest& r) {
    titleAsked = r.title;
    folderAsked = r.folder;
    r.fileName = u"/home/u/my pieces/KOMA.BMP";
    return FileDialogResult{1, 0};
  });
  g_szPieceBmpFile = u"/home/u/pieces/old.bmp";
  CPieceDlg dlg;
  dlg.m_nPieceSet = 2;
  dlg.m_bExternal = 1;
  dlg.m_strPieceFile = g_szPieceBmpFile;
  // With the external flag on, the set list is disabled and the file controls enabled.
  dlg.InitDialog();
  EXPECT_EQ(dlg.PieceList()->currentIndex(), 2);
  EXPECT_FALSE(dlg.PieceList()->isEnabled());
  EXPECT_TRUE(dlg.BrowseButton()->isEnabled());
  EXPECT_TRUE(dlg.FileEdit()->isEnabled());

  dlg.BrowseButton()->click();
  EXPECT_EQ(titleAsked, u"外部駒ファイルの設定");
  // Browsing starts in the folder of the current file, without the name or a trailing slash.
  EXPECT_EQ(folderAsked, u"/home/u/pieces");
  EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("/home/u/my pieces/KOMA.BMP"));

  // Unchecking the flag turns the enabling around at once.
  dlg.ExternalCheck()->setChecked(false);
  EXPECT_TRUE(dlg.PieceList()->isEnabled());
  EXPECT_FALSE(dlg.BrowseButton()->isEnabled());
  EXPECT_FALSE(dlg.FileEdit()->isEnabled());
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.m_bExternal, 0);
  // Reading the controls back clears the flag but keeps the browsed file name.
  EXPECT_EQ(dlg.m_strPieceFile, u"/home/u/my pieces/KOMA.BMP");
  SetFileDialog(saved);
}

}  // namespace
