// Printing: the record's printed lines, the template codes, the page printed
// to PDF and measured from its rendering, the job (copies, cancel, 中止, no
// printer), the preview page in the board view, and the score sheet.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "output/print_job.h"
#include "output/print_page.h"
#include "output/print_record.h"
#include "output/score_sheet.h"
#include "output/sheet_preview.h"
#include "record/board.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/record_reader.h"
#include "record/rules.h"
#include "record/text.h"
#include "settings/env.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"
#include "view/narvo_view.h"
#include "view/navigation.h"

using namespace Qt::StringLiterals;

namespace {

std::u16string DataPath(const std::string& name) {
  return PathFromNative(std::string(NARVO_TEST_DATA) + "/records/" + name);
}

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Renders page `page` of the PDF at `dpi` dots per inch.
QImage RenderPdf(const QString& pdf, int page, int dpi) {
  QString stem = pdf + QString("-p%1").arg(page);
  RunTool("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                       QString::number(page), "-png", "-singlefile", pdf, stem});
  return QImage(stem + ".png").convertToFormat(QImage::Format_RGB32);
}

int PdfPages(const QString& pdf) {
  QString info = RunTool("pdfinfo", {pdf});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

QString PdfText(const QString& pdf) { return RunTool("pdftotext", {"-layout", pdf, "-"}); }

// A PDF file in place of the printer and its dialog.
class PdfPort : public PrintDevicePort {
public:
  QString file;
  int resolution = 300;
  int copies = 1;
  bool collate = true;
  bool cancel = false;
  bool hasPrinter = true;
  int abortAfter = 0;
  std::vector<int> pagesDone;
  int dialogs = 0;
  bool stopEnabled = false;
  QPageSize paper{QPageSize::A4};
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  // A printer that cannot print up to the paper's edges, and a layout that
  // draws within its margins rather than from the paper's corner.
  QMarginsF minimumMargins;  // in millimetres
  bool fullPage = true;

  int RunPrintDialog(QPrinter& printer, QWidget*) override {
    ++dialogs;
    if (cancel) return QDialog::Rejected;
    SetUp(printer);
    return QDialog::Accepted;
  }
  bool UseDefaultPrinter(QPrinter& printer) override {
    if (!hasPrinter) return false;
    SetUp(printer);
    return true;
  }
  bool DefaultPaperSize(int& w, int& h) override {
    w = 210;
    h = 297;
    return hasPrinter;
  }
  QMarginsF DefaultMinimumMargins() override { return minimumMargins; }
  void PageDone(int page) override {
    pagesDone.push_back(page);
    if (page == abortAfter && g_pPrintAbortBox)
      for (QAbstractButton* b : g_pPrintAbortBox->findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf16(u"中止")) {
          stopEnabled = b->isEnabled();
          b->click();
        }
  }

private:
  void SetUp(QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(resolution);
    printer.setPageSize(paper);
    printer.setPageOrientation(orientation);
    if (!minimumMargins.isNull())
      printer.setPageLayout(
          QPageLayout(paper, orientation, minimumMargins, QPageLayout::Millimeter, minimumMargins));
    printer.setFullPage(fullPage);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
  }
};

class PrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureQtApp();
    ResetEnvDefaults();
    InitSquareTables();
    InstallMoveNotation();
    ASSERT_EQ(InitRecordPool(g_Record, 5000), 0);
    SetInitialBoard(g_Board);
    SetInitialBoard(g_StartBoard);
    g_bBoardFlipped = 0;
    g_nPrintKind = 0;
    g_szRecordTitle = u"test";
    port.file = dir.path() + "/out.pdf";
    previous = SetPrintDevicePort(&port);
  }
  void TearDown() override {
    SetPrintDevicePort(previous);
    ResetEnvDefaults();
  }
  void Load(const std::string& name, int moveNumber = 0) {
    ASSERT_GE(ReadRecordFile(false, DataPath(name)), 0) << name;
    GotoMoveNumberOnLine(moveNumber);
  }

  QTemporaryDir dir;
  PdfPort port;
  PrintDevicePort* previous = nullptr;
  RecordingUi ui;
};


constexpr int Key(int from, int to) { return from | to << 8; }

// Rooks of both sides going to and fro: as many legal moves as asked for.
void PlayRookMoves(int count, int secondsEach = 0) {
  const int keys[4] = {Key(28, 38), Key(82, 72), Key(38, 28), Key(72, 82)};
  for (int i = 0; i < count; ++i) {
    int key = keys[i % 4];
    if (g_StartBoard.sideToMove == kGote) key = keys[(i + 1) % 4];
    ASSERT_EQ(AddMoveToRecord(g_Record, g_StartBoard, g_Board, 0, key, secondsEach), 0);
    MakeMoveOnBoard(g_Board, BuildMoveCode(g_Board, key & 0xFF, key >> 8));
    g_Board.sideToMove = kSente - g_Board.sideToMove;
    ++g_Record.moveNumber;
  }
}

void AddEnd(int code, int seconds) {
  ASSERT_EQ(AddMoveToRecord(g_Record, g_StartBoard, g_Board, 0, Key(1, code), seconds), 0);
}

void StartHandicap(int code) {
  SetHandicapBoard(g_StartBoard, code);
  CopyBoardState(g_Board, g_StartBoard);
}

// Dark runs along a row or a column of the image: the centre of each.
std::vector<int> DarkRuns(const QImage& img, bool alongRow, int fixed, int from, int to) {
  std::vector<int> centres;
  int start = -1;
  for (int k = from; k <= to; ++k) {
    QRgb c = alongRow ? img.pixel(k, fixed) : img.pixel(fixed, k);
    bool dark = qGray(c) < 128 && k < to;
    if (dark && start < 0) start = k;
    if (!dark && start >= 0) {
      centres.push_back((start + k - 1) / 2);
      start = -1;
    }
  }
  return centres;
}

bool AnyDark(const QImage& img, QRect r) {
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128) return true;
  return false;
}

QRect DarkBounds(const QImage& img, QRect r) {
  QRect b;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128) b |= QRect(x, y, 1, 1);
  return b;
}

std::vector<std::string> Lines(const std::vector<std::u16string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(U8(l));
  return out;
}

// ---- The record's printed lines ---------------------------------------------------

TEST_F(PrintTest, RecordLinesListVariationsDeepestFirstWithComments) {
  Load("variations.zrf");
  const std::vector<std::string> expected = {
      "", "初手から", "▲７六歩", "角道を開ける",
      "△３四歩　　▲２六歩　　△８四歩", "ここで中断", "", "まで4手で中断",
      "", "変化：2手", "△８四歩　　▲２六歩", "二行目の", "コメント", "△８五歩", "",
      "", "変化：3手", "▲６八銀　　△８五歩", "",
      "", "変化：1手", "▲２六歩　　△８四歩", ""};
  EXPECT_EQ(Lines(BuildPrintRecordLines(false)), expected);

  g_bPrintComments = 0;
  const std::vector<std::string> bare = {
      "", "▲７六歩　　△３四歩　　▲２六歩　　△８四歩", "", "まで4手で中断",
      "", "変化：2手", "△８四歩　　▲２六歩　　△８五歩", "",
      "", "変化：3手", "▲６八銀　　△８五歩", "",
      "", "変化：1手", "▲２六歩　　△８四歩", ""};
  EXPECT_EQ(Lines(BuildPrintRecordLines(false)), bare);
}

TEST_F(PrintTest, RecordLinesBreakAfterTheColumnsOfALine) {
  PlayRookMoves(8);
  g_nZr2MovesPerLine = 6;
  std::vector<std::u16string> lines = BuildPrintRecordLines(false);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(U8(lines[1]), "▲３八飛　　△７二飛　　▲２八飛　　△８二飛　　▲３八飛　　△７二飛");
  EXPECT_EQ(U8(lines[2]), "▲２八飛　　△８二飛");
  // Display notation: a move of 12 units fills its column, the next follows it.
  g_nZr2Style = 4;
  lines = BuildPrintRecordLines(false);
  EXPECT_EQ(U8(lines[2]), "▲２八飛(38)△８二飛(72)");
}

TEST_F(PrintTest, RecordLinesWithHeaderHandicapAndPlayers) {
  Load("handicap.zrf");
  const std::vector<std::string> expected = {
      "表題：駒落ち練習", "手合割：角落ち", "下手：田中", "上手：鈴木", "",
      "△３四歩　　▲７六歩　　△４四歩　　▲２六歩", "", "まで4手で下手の勝ち"};
  EXPECT_EQ(Lines(BuildPrintRecordLines(true)), expected);
  // Without the header only the handicap stays.
  EXPECT_EQ(U8(BuildPrintRecordLines(false)[0]), "手合割：角落ち");
}

TEST_F(PrintTest, RecordLinesEdgeCases) {
  // No moves: an empty line and one empty move line, no result.
  EXPECT_EQ(Lines(BuildPrintRecordLines(false)), (std::vector<std::string>{"", ""}));
  // A handicap game resigned before any move: the lower side won at move 0.
  StartHandicap(3);
  AddEnd(kEndResign, 0);
  std::vector<std::u16string> lines = BuildPrintRecordLines(false);
  EXPECT_EQ(U8(lines.back()), "まで0手で下手の勝ち");
  // A mate-problem item that a user-defined item of the same name holds is left out.
  g_Record.header.author = u"山本";
  g_Record.header.problemName = u"練習図";
  g_szUserInfoName[0] = u"作者";
  lines = BuildPrintRecordLines(true);
  EXPECT_EQ(U8(lines[0]), "作品名：練習図");
  EXPECT_EQ(U8(lines[1]), "手合割：角落ち");
}

TEST_F(PrintTest, ResultWordsByEndCode) {
  struct Case {
    int code;
    bool moverFirst;
    const char* text;
  } cases[] = {
      {kEndResign, true, "まで4手で先手の勝ち"},      {kEndTimeLoss, false, "まで4手で後手の勝ち"},
      {kEndSuspend, true, "まで4手で中断"},           {kEndIllegalLoss, true, "まで4手で後手の反則負け"},
      {kEndIllegalWin, true, "まで4手で後手の反則勝ち"}, {kEndImpasse, true, "まで4手で持将棋"},
      {kEndMate, true, "まで4手で詰み"},              {kEndRepetition, true, "まで4手で千日手"},
      {kEndNoMate, true, "まで4手で不詰"},            {kEndEnteringKing, true, "まで4手で"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(FormatPrintResultLine(c.code, 5, c.moverFirst)), c.text) << c.code;
  StartHandicap(1);
  EXPECT_EQ(U8(FormatPrintResultLine(kEndResign, 5, false)), "まで4手で上手の勝ち");
}

// ---- Template codes ---------------------------------------------------------------

TEST_F(PrintTest, TemplateCodes) {
  Load("variations.zrf", 3);
  RecordHeader& h = g_Record.header;
  h.firstPlayer = u"甲";
  h.secondPlayer = u"乙";
  h.startTime = u"S";
  h.endTime = u"E";
  h.title = u"T";
  h.event = u"I";
  h.opening = u"O";
  h.timeLimit = u"M";
  h.place = u"H";
  h.publishedIn = u"R";
  h.notes = u"N0";
  h.problemName = u"N2";
  h.category = u"N9";
  h.award = u"AW";
  h.userItems[0] = u"U1";
  h.userItems[4] = u"U5";
  g_szRecordFolder = u"/r/";
  using K = PrintOpKind;
  struct Case {
    const char16_t* tpl;
    std::vector<PrintOp> ops;
  } cases[] = {
      {u"%y %t", {{K::kText, u"2024/01/06 10:00:00"}}},
      {u"%Y%T", {{K::kText, u"2024/01/0610:00:00"}}},
      {u"a%cb%C", {{K::kText, u"a"}, {K::kBreak, {}}, {K::kText, u"b"}, {K::kBreak, {}}}},
      {u"%f|%F", {{K::kText, u"test|/r/test"}}},
      {u"%n %N", {{K::kText, u"3 3"}}},
      {u"%b%w%g%e%u%i%s%m%h%r", {{K::kText, u"甲乙SETIOMHR"}}},
      {u"%B%W%G%E%U%I%S%M%H%R", {{K::kText, u"甲乙SETIOMHR"}}},
      {u"%1%2%5", {{K::kText, u"U1U5"}}},
      {u"%/0%/2%/9%/x%/a%/", {{K::kText, u"N0N2N9"}}},
      {u"%o", {{K::kText, u"居飛車"}}},
      {u"%d%k%K", {{K::kBoard, {}}, {K::kRecord, {}}, {K::kRecordHeader, {}}}},
      {u"%%%q%\"名前\"x%\"open", {{K::kText, u"%x"}}},
      {u"&C【%n】&&&x&", {{K::kCentre, {}}, {K::kText, u"【3】&"}}},
      {u"%a|%A|%l|%L|%p|%P",
       {{K::kText, u"２六歩|▲２六歩|２六歩|▲２六歩|３四歩|△３四歩",
         {{0, 3}, {4, 8}, {9, 12}, {13, 17}, {18, 21}, {22, 26}}}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandPrintTemplate(c.tpl, u"2024/01/06", u"10:00:00"), c.ops) << U8(c.tpl);

  // ▲▽ when 指し手表記 is odd; the display form below 2.
  g_nMoveNotation = 1;
  EXPECT_EQ(ExpandPrintTemplate(u"%P", u"", u"")[0].text, u"▽３四歩(33)");
  g_nMoveNotation = 0;
  EXPECT_EQ(ExpandPrintTemplate(u"%A", u"", u"")[0].text, u"▲２六歩(27)");
  g_nMoveNotation = 3;
  EXPECT_EQ(ExpandPrintTemplate(u"%A", u"", u"")[0].text, u"▲２六歩");

  // No move before move 1 and 2; no comment where there is none.
  GotoMoveNumberOnLine(1);
  EXPECT_EQ(ExpandPrintTemplate(u"%p%P", u"", u""), (std::vector<PrintOp>{}));
  EXPECT_EQ(ExpandPrintTemplate(u"%*", u"", u"")[0].kind, K::kComment);  // 角道を開ける
  GotoMoveNumberOnLine(0);
  EXPECT_EQ(ExpandPrintTemplate(u"%a%A%l%L", u"", u""), (std::vector<PrintOp>{}));
}

TEST_F(PrintTest, MarksAndShortNames) {
  std::u16string longText(300, u'あ');
  longText += u"▲△";
  EXPECT_EQ(PrintMarks(longText).substr(300), u"☗☖");  // any length
  g_bPrintUnicodeMarks = 0;
  EXPECT_EQ(PrintMarks(u"▲△"), u"▲△");
  EXPECT_EQ(ShortenPrintName(u"羽生　善治", 3), u"羽生");
  EXPECT_EQ(ShortenPrintName(u"abc def", 3), u"abc");
  EXPECT_EQ(ShortenPrintName(u"大山康晴名人", 3), u"大山康");
  EXPECT_EQ(ShortenPrintName(u"abcdefgh", 3), u"abcdef");
  // Never within a character: a surrogate pair, a letter and its mark.
  EXPECT_EQ(ShortenPrintName(u"😀😀😀", 3), u"😀😀");
  EXPECT_EQ(ShortenPrintName(u"かかか\u3099か", 3), u"かかか\u3099");
}

TEST_F(PrintTest, HandRowsCountNamesPiecesAndCounts) {
  g_Record.header.firstPlayer = u"大山康晴";
  EXPECT_EQ(CountHandRows(kSente), 3 + 2 + 2);  // mark, 大山康, free row; なし
  g_Board.hands[1][kPawn] = 10;
  g_Board.hands[1][kRook] = 1;
  g_Board.hands[1][kGold] = 12;
  EXPECT_EQ(CountHandRows(kSente), 5 + 2 + 1 + 3);
  g_bPrintNamesVertical = 0;
  EXPECT_EQ(CountHandRows(kGote), 2 + 2);
  g_Record.header.author = u"作者";
  EXPECT_EQ(CountHandRows(kSente), 3 + 2 + 1 + 3);  // 持駒 instead of the name
  // A name written down has a row for each character, whatever its units.
  g_Record.header.secondPlayer = u"か\u3099😀";
  g_bPrintNamesVertical = 1;
  EXPECT_EQ(CountHandRows(kGote), 3 + 1 + 2);  // mark, が, 😀; free row; なし
}

// ---- The page on paper ------------------------------------------------------------

TEST_F(PrintTest, PositionPageMeasuresFromThePaperCorner) {
  g_szPrintBoardHeader = u"%d";
  ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
  ASSERT_EQ(PdfPages(port.file), 1);
  QImage img = RenderPdf(port.file, 1, 300);
  ASSERT_EQ(img.width(), 2480);  // A4 at 300 dpi
  const PrintPageMetrics m = ComputePrintPageMetrics(300, 300, true);
  EXPECT_EQ(m.mm, 12);
  EXPECT_EQ(m.X, 120);
  EXPECT_EQ(m.C, m.X + 3 * m.h + 15);
  EXPECT_EQ(m.s, m.h * 140 / 100);
  EXPECT_EQ(m.L, m.h + m.e);
  EXPECT_EQ(m.T0, 0);
  const int s = m.s, C = m.C, B = 10 * m.mm + s + 2;

  // The frame and the eight inner lines each way, at multiples of s.
  std::vector<int> cols = DarkRuns(img, true, B + 4 * s + s / 2, C - 10, C + 9 * s + 10);
  std::vector<int> rows = DarkRuns(img, false, C + 3 + s / 20, B - 10, B + 9 * s + 10);
  ASSERT_EQ(cols.size(), 10u);
  ASSERT_EQ(rows.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_NEAR(cols[k], C + k * s, 2) << k;
    EXPECT_NEAR(rows[k], B + k * s, 2) << k;
  }
  // File digits above the board, rank numerals right of it.
  for (int col = 0; col < 9; ++col)
    EXPECT_TRUE(AnyDark(img, QRect(C + col * s + s / 4, B - m.h, s / 2, m.h - 2))) << col;
  EXPECT_FALSE(AnyDark(img, QRect(C, B - 2 * m.h - 10, 9 * s, m.h)));
  for (int row = 0; row < 9; ++row)
    EXPECT_TRUE(AnyDark(img, QRect(C + 9 * s + s / 5, B + row * s + 2, m.h, s - 4))) << row;
  // Both hands are empty: the lower column ends level with the board's bottom,
  // the upper one starts at its top, left of the board.
  QRect lower = DarkBounds(img, QRect(C + 10 * s - 2, B - 5, 3 * s, 9 * s + 10 + 3 * s));
  EXPECT_NEAR(lower.left(), C + 10 * s - 2, s / 3);
  EXPECT_LE(lower.bottom(), B + 9 * s);
  EXPECT_GT(lower.bottom(), B + 8 * s);
  QRect upper = DarkBounds(img, QRect(0, B - 5, C - 5, 9 * s + 10));
  EXPECT_LE(upper.right(), C - C / 10);
  EXPECT_GE(upper.top(), B);
  EXPECT_LT(upper.top(), B + s);

  // The upper side's lance (9一) is the lower side's (1九) turned half a round.
  QImage top = img.copy(C, B, s, s).convertToFormat(QImage::Format_Grayscale8);
  QImage bottom = img.copy(C + 8 * s, B + 8 * s, s, s).convertToFormat(QImage::Format_Grayscale8);
  QImage turned = top.mirrored(true, true);
  int same = 0, dark = 0;
  for (int y = 8; y < s - 8; ++y)
    for (int x = 8; x < s - 8; ++x) {
      bool a = qGray(turned.pixel(x, y)) < 128, b = qGray(bottom.pixel(x, y)) < 128;
      dark += b;
      same += a && b;
    }
  EXPECT_GT(dark, 50);
  EXPECT_GT(same, dark * 6 / 10);
}

struct PdfWord {
  QRectF box;  // in points
  QString text;
};

std::vector<PdfWord> PdfWords(const QString& pdf, int page = 0) {
  std::vector<PdfWord> words;
  QStringList args = {"-bbox", pdf, "-"};
  if (page > 0) args = QStringList{"-f", QString::number(page), "-l", QString::number(page)} + args;
  static const QRegularExpression re(
      uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
  for (const QRegularExpressionMatch& m : re.globalMatch(RunTool("pdftotext", args))) {
    QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    words.push_back({box, m.captured(5).normalized(QString::NormalizationForm_KC)});
  }
  return words;
}

// Full hands on either side of the board, turned or not: every row of each
// hand is on paper beside the board and within its height, clear of the
// title, the numerals, the pieces and each other.
TEST_F(PrintTest, FullHandsStayBesideTheBoard) {
  struct Case {
    const char* name;
    bool tsumeLayout;  // the upper side holds all 38 pieces
    bool flipped;
    bool author;
    bool crowded;  // a large hand font without a left margin: no room for a second column
  } cases[] = {
      {"tsume layout", true, false, false, false},
      {"tsume layout turned", true, true, false, false},
      {"both hands", false, false, false, false},
      {"both hands turned", false, true, false, false},
      {"problem form", false, false, true, false},
      {"crowded", true, false, false, true},
  };
  const double pt = 72.0 / 300;
  const QString handChars = QString::fromUtf16(u"飛角金銀桂香歩一二三四五六七八九十なし持駒☗☖羽生善")
                                .normalized(QString::NormalizationForm_KC);
  for (const Case& c : cases) {
    ResetRecordTree(g_Record);
    SetInitialBoard(g_Board);
    g_Record.header = {};
    g_nPrintLeftMarginMm = c.crowded ? 0 : 10;
    g_fontPrintHandPt.size = c.crowded ? 240 : 130;
    const PrintPageMetrics m = ComputePrintPageMetrics(300, 300, true);
    // The default template: two lines, the name, the title, then the board.
    const int s = m.s, C = m.C, B = 10 * m.mm + 4 * m.L + s + 2;
    if (c.tsumeLayout) {
      SetTsumeLayout(g_Board);
    } else {
      g_Record.header.firstPlayer = g_Record.header.secondPlayer = u"羽生善治";
      for (uint8_t* hand : {g_Board.hands[0], g_Board.hands[1]}) {
        const int counts[8] = {0, 9, 2, 2, 2, 2, 1, 1};  // 歩 香 桂 銀 金 角 飛
        for (int kind = kPawn; kind <= kRook; ++kind) hand[kind] = uint8_t(counts[kind]);
      }
    }
    if (c.author) {
      // 持駒 and every piece but the kings.
      g_Record.header.author = u"作者";
      const int counts[8] = {0, 18, 4, 4, 4, 4, 2, 2};
      for (int kind = kPawn; kind <= kRook; ++kind) g_Board.hands[1][kind] = uint8_t(counts[kind]);
    }
    g_bBoardFlipped = c.flipped;
    const int lowerSide = c.flipped ? kGote : kSente;
    const int upperRows = c.author ? 0 : CountHandRows(kSente - lowerSide) - 1;  // no free row
    const int lowerRows = CountHandRows(lowerSide) - 1;
    ASSERT_GT(std::max(upperRows, lowerRows) * QFontMetrics(MakePrintHandFont(300)).height(), 9 * s) << c.name;

    ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    const std::vector<PdfWord> words = PdfWords(port.file);
    int upper = 0, lower = 0;
    for (const PdfWord& w : words) {
      const bool left = w.box.right() <= C * pt, right = w.box.left() >= (C + 10 * s - 3) * pt;
      if (!(left || right) || w.text.isEmpty() ||
          !std::all_of(w.text.begin(), w.text.end(), [&](QChar ch) { return handChars.contains(ch); }))
        continue;
      (left ? upper : lower) += int(w.text.size());
      EXPECT_GE(w.box.top(), B * pt - 0.5) << c.name << " above the board: " << w.text.toStdString();
      EXPECT_LE(w.box.bottom(), (B + 9 * s) * pt + 0.5) << c.name << " below the board: " << w.text.toStdString();
      EXPECT_GE(w.box.left(), 0);
      EXPECT_LE(w.box.right(), 595);
      for (const PdfWord& other : words) {
        if (&other == &w) continue;
        EXPECT_FALSE(w.box.adjusted(0.1, 0.1, -0.1, -0.1).intersects(other.box))
            << c.name << ": " << w.text.toStdString() << " over " << other.text.toStdString();
      }
    }
    EXPECT_EQ(upper, upperRows) << c.name;
    EXPECT_EQ(lower, lowerRows) << c.name;
  }
}

TEST_F(PrintTest, CentringMeasuresWhatIsDrawn) {
  g_szRecordTitle = u"とても長い棋譜の名前";
  for (const char16_t* tpl : {u"&C【%n手%f】", u"&C%F"}) {
    g_szPrintBoardHeader = tpl;
    ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    QImage img = RenderPdf(port.file, 1, 300);
    const PrintPageMetrics m = ComputePrintPageMetrics(300, 300, true);
    QRect text = DarkBounds(img, QRect(0, 10 * m.mm, img.width(), m.h));
    EXPECT_NEAR(text.center().x(), m.C + 4 * m.s + m.s / 2, m.h / 2) << U8(tpl);
  }
}

// ---- What the position print puts on paper ----------------------------------------

// Every word of one A4 page lies inside the paper less its margins (the
// left and top ones at their 10 mm defaults, the top one standing for the
// bottom; a 5 mm edge on the right), and no two words lie over each other.
// The page was drawn at dpi, t0 units down.
void ExpectWordsInsideAndApart(const std::vector<PdfWord>& words, int dpi, int t0, const std::string& what) {
  const double pt = 72.0 / dpi;
  const PrintPageMetrics m = ComputePrintPageMetrics(dpi, dpi, t0 == 0);
  const QRectF inside = QRectF(QPointF(m.X, t0 + 10 * m.mm),
                               QPointF(int(210 * dpi / 25.4) - 5 * m.mm, t0 + int(297 * dpi / 25.4) - 10 * m.mm));
  const QRectF area(inside.topLeft() * pt - QPointF(0.5, 0.5), inside.bottomRight() * pt + QPointF(0.5, 0.5));
  for (const PdfWord& w : words) {
    EXPECT_TRUE(area.contains(w.box)) << what << ": " << w.text.toStdString() << " at " << w.box.left() << ","
                                      << w.box.top() << " - " << w.box.right() << "," << w.box.bottom();
    for (const PdfWord& other : words) {
      if (&other != &w) {
        EXPECT_FALSE(w.box.adjusted(0.1, 0.1, -0.1, -0.1).intersects(other.box))
            << what << ": " << w.text.toStdString() << " over " << other.text.toStdString();
      }
    }
  }
}

QString Nfkc(const std::u16string& s) {
  return QString::fromStdU16String(s).normalized(QString::NormalizationForm_KC);
}

// What a preview draws, at the screen's resolution on A4, kept as a PDF to be read.
void DrawToPdf(const QString& pdf, const std::function<void(QPainter&)>& draw) {
  QPdfWriter writer(pdf);
  writer.setResolution(96);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF());
  QPainter p(&writer);
  draw(p);
}

void PrintPreviewToPdf(const QString& pdf) {
  DrawToPdf(pdf, [](QPainter& p) { DrawPrintPreviewPage(p, nullptr); });
}

// Any line of the template too wide for the paper, the comment's lines
// among them, wraps within the printable width, on paper and in the
// preview alike, and all of it is printed.
TEST_F(PrintTest, PositionPageWrapsLongLinesWithinThePaper) {
  PlayRookMoves(2);
  const std::u16string comment =
      u"ここで後手は角道を開けて、先手の飛車先の歩交換を受けずに乱戦を目指すのが有力です。先手は落ち着いて銀を上がり、"
      u"玉を囲ってから仕掛けを狙うのが本筋で、急戦は無理筋とされています。形勢はまだ互角です。";
  ASSERT_EQ(comment.size(), 98u);
  ASSERT_EQ(AppendComment(g_Record, 2, comment + u"\n短い行"), 0);
  g_szRecordTitle = u"第七十二期名人戦七番勝負第四局二日目午後の部・大盤解説会用の棋譜とその変化を全て収めたファイル";
  g_Record.header.event = u"長い棋戦名の大会の決勝トーナメント準々決勝第二局の予備の対局の棋譜";
  g_szPrintBoardHeader += u"%c&C%i";
  const QString preview = dir.path() + "/preview.pdf";
  ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
  PrintPreviewToPdf(preview);
  for (const auto& [pdf, dpi, t0] : {std::tuple{port.file, 300, 0}, std::tuple{preview, 96, 20}}) {
    const std::vector<PdfWord> words = PdfWords(pdf);
    ExpectWordsInsideAndApart(words, dpi, t0, pdf.toStdString());
    QString all;
    for (const PdfWord& w : words) all += w.text;
    for (const std::u16string& whole : {comment, std::u16string(u"短い行"), g_szRecordTitle, g_Record.header.event})
      EXPECT_TRUE(all.contains(Nfkc(whole))) << pdf.toStdString() << ": " << U8(whole);
  }
}

// A position print longer than the page goes on over the next: a long
// comment line by line, the board diagram whole; a page that is just full
// is followed by no empty one.
TEST_F(PrintTest, PositionPageGoesOnOverThePagesItNeeds) {
  PlayRookMoves(2);
  const PrintPageMetrics m = ComputePrintPageMetrics(300, 300, true);
  const int room = int(297 * 300 / 25.4) - 2 * 10 * m.mm;
  const int perPage = (room - m.L) / m.L + 1;
  // Enough lines above the board that it no longer fits below them.
  std::u16string lines = u"上の行";
  const int above = (room - 10 * m.s - 10) / m.L + 1;
  for (int k = 0; k < above; ++k) lines += u"%c";
  ASSERT_LE(above * m.L, room - m.L);
  struct Case {
    const char* name;
    std::u16string tpl;
    int commentLines, pages;
  } cases[] = {
      {"long comment", u"%d%*", 60, 2},
      {"a page just full", u"%*", perPage, 1},
      {"board low on the page", lines + u"%d", 0, 2},
  };
  for (const Case& c : cases) {
    ClearAllComments();
    std::u16string comment;
    for (int k = 1; k <= c.commentLines; ++k) comment += u"解説の" + IntToU16(k) + u"行目\n";
    if (c.commentLines) {
      ASSERT_EQ(AppendComment(g_Record, 2, comment), 0);
    }
    g_szPrintBoardHeader = c.tpl;
    ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    ASSERT_EQ(PdfPages(port.file), c.pages) << c.name;
    QString all;
    for (int page = 1; page <= c.pages; ++page) {
      const std::vector<PdfWord> words = PdfWords(port.file, page);
      ExpectWordsInsideAndApart(words, 300, 0, c.name + std::string(" page ") + std::to_string(page));
      for (const PdfWord& w : words) all += w.text + u'\n';
    }
    EXPECT_EQ(all.count(u"歩"_s), c.tpl.find(u"%d") != std::u16string::npos ? 18 : 0) << c.name;  // the whole board
    for (int k = 1; k <= c.commentLines; ++k)
      EXPECT_TRUE(all.contains(Nfkc(u"解説の" + IntToU16(k) + u"行目\n"))) << c.name << " " << k;
  }
}

// With the names across, each side's name stands whole beside the board, the
// upper one between the left margin and the board, whatever its length up to
// the longest the settings allow, clear of the hands and everything else.
TEST_F(PrintTest, NamesAcrossStayBetweenTheMarginAndTheBoard) {
  const std::u16string fifty =
      u"寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末食う寝る処に住む処藪ら柑子の藪柑子パイポパイ";
  ASSERT_EQ(fifty.size(), 50u);
  std::u16string closing;
  for (int k = 0; k < 10; ++k) closing += u"王、（竜）";
  struct Case {
    int chars;  // 印刷先手名字数 and 印刷後手名字数
    std::u16string first, second, secondShort;
    bool flipped;
  } cases[] = {
      {3, u"羽生善治", u"大山康晴", u"", false},
      {10, u"一二三四五六七八九十", u"天地玄黄宇宙洪荒日月", u"", false},
      {50, fifty, fifty, u"", false},
      {50, fifty, fifty, u"", true},
      {3, u"羽生善治", u"大山康晴", u"長い省略名八文字", false},
      // Wrapped only where Japanese text may break.
      {50, closing, closing, u"", false},
      {50, closing, closing, u"", true},
  };
  g_bPrintNamesVertical = 0;
  g_szPrintBoardHeader = u"%d";
  for (uint8_t* hand : {g_Board.hands[0], g_Board.hands[1]}) {
    hand[kRook] = 1;
    hand[kPawn] = 3;
  }
  const double pt = 72.0 / 300;
  const PrintPageMetrics m = ComputePrintPageMetrics(300, 300, true);
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.chars) + (c.flipped ? " turned " : " ") + U8(c.secondShort);
    g_nPrintBlackNameChars = g_nPrintWhiteNameChars = c.chars;
    g_Record.header.firstPlayer = c.first;
    g_Record.header.secondPlayer = c.second;
    g_Record.header.secondShortName = c.secondShort;
    g_bBoardFlipped = c.flipped;
    ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    const std::vector<PdfWord> words = PdfWords(port.file);
    ExpectWordsInsideAndApart(words, 300, 0, what);
    // What stands beside the board on either side, character by character.
    QString left, right;
    for (const PdfWord& w : words) {
      if (w.box.right() <= m.C * pt) left += w.text;
      else if (w.box.left() >= (m.C + 10 * m.s - 3) * pt) right += w.text;
      else continue;
      EXPECT_FALSE(QString::fromUtf16(u"、。）」").contains(w.text[0])) << what << ": " << w.text.toStdString();
      EXPECT_FALSE(w.text.endsWith(u'（')) << what << ": " << w.text.toStdString();
    }
    auto column = [&](bool first) {
      const std::u16string name = first ? c.first.substr(0, size_t(c.chars))
                                        : (c.secondShort.empty() ? c.second.substr(0, size_t(c.chars)) : c.secondShort);
      return Nfkc((first ? u"☗" : u"☖") + name + u"飛歩三");
    };
    auto sorted = [](QString s) {
      std::sort(s.begin(), s.end());
      return s.toStdString();
    };
    EXPECT_EQ(sorted(left), sorted(column(c.flipped))) << what;
    EXPECT_EQ(sorted(right), sorted(column(!c.flipped))) << what;
  }
}

TEST_F(PrintTest, RecordPageReadsInOrderWithShogiMarks) {
  Load("variations.zrf", 4);
  g_nPrintKind = 1;
  g_Record.header.event = u"練習";
  ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
  // pdftotext gives a few kanji in their compatibility forms: compare in NFKC.
  QString text = PdfText(port.file).normalized(QString::NormalizationForm_KC);
  QStringList wanted = {"ファイル：test", "棋戦：練習", "初手から", "☗７六歩", "☖３四歩",
                        "まで4手で中断", "変化：2手", "変化：3手", "変化：1手"};
  qsizetype at = 0;
  for (const QString& w : wanted) {
    qsizetype found = text.indexOf(w.normalized(QString::NormalizationForm_KC), at);
    EXPECT_GE(found, at) << w.toStdString();
    if (found >= 0) at = found;
  }
  EXPECT_FALSE(text.contains(QString::fromUtf16(u"▲")));
}

// A record longer than a page goes on over the pages it needs, and a long
// comment line wraps at the right margin: every move and every piece of
// every comment is on paper.
TEST_F(PrintTest, ALongRecordPrintsOnAsManyPagesAsItNeeds) {
  PlayRookMoves(300);
  const std::u16string longLine = u"評価値はほぼ互角、ここで先手は飛車を振り直して持久戦を目指すのが有力と思われる局面です。" +
                                  std::u16string(u"続けて長い解説が入る。");
  for (int n : {10, 150, 299}) ASSERT_EQ(AppendComment(g_Record, n, longLine + u"第" + IntToU16(n) + u"手の注"), 0);
  GotoMoveNumberOnLine(0);
  g_nPrintKind = 1;
  ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
  EXPECT_GT(PdfPages(port.file), 1);
  // Joined again without the breaks and blanks a wrapped line gets.
  QString text = PdfText(port.file).normalized(QString::NormalizationForm_KC);
  text.remove(u'\n').remove(u' ').remove(u'\f');
  for (int n : {10, 150, 299}) {
    const QString note = QString::fromStdU16String(longLine + u"第" + IntToU16(n) + u"手の注")
                             .normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(note)) << n;
  }
  // Every move is there, each with its side mark.
  const QString raw = PdfText(port.file);
  EXPECT_EQ(raw.count(u"☗"_s) + raw.count(u"☖"_s), 300);
}

// The printed lines that hold moves, compared in NFKC without blanks.
QStringList PdfMoveLines(const QString& pdf) {
  QStringList lines;
  for (QString line : PdfText(pdf).normalized(QString::NormalizationForm_KC).split(u'\n')) {
    line.remove(u' ');
    if (line.contains(u"☗"_s) || line.contains(u"☖"_s)) lines << line;
  }
  return lines;
}

// Each printed line must be whole moves, in order, and all of them there.
void ExpectWholeMovesInOrder(const QStringList& lines, const std::vector<std::u16string>& moves) {
  size_t next = 0;
  for (const QString& line : lines) {
    qsizetype at = 0;
    const size_t first = next;
    while (next < moves.size()) {
      const QString move = QString::fromStdU16String(moves[next]).normalized(QString::NormalizationForm_KC).remove(u' ');
      if (line.mid(at, move.size()) != move) break;
      at += move.size();
      ++next;
    }
    EXPECT_TRUE(next > first && at == line.size()) << "split at: " << line.toStdString();
  }
  EXPECT_EQ(next, moves.size());
}

// A line of moves too long for the paper breaks before the move that would
// pass the edge, in either notation; only a move wider than a whole line is
// cut, and a move code of the template stays whole too.
TEST_F(PrintTest, AMoveIsNeverSplitAcrossLines) {
  ASSERT_EQ(ReadRecordBytes(true, "#ZR2 version=2.0 encoding=UTF-8\r\n\r\n"
                                  "▲２六歩 △３四歩 ▲２五歩 △８四歩 ▲７六歩 △８八角成 ▲同　銀 "
                                  "△２二銀 ▲４八銀 △６二銀 ▲６八玉 △４二玉 ▲３六歩\r\n"), 0);
  g_nPrintKind = 1;
  struct Case {
    int style;
    std::vector<std::u16string> moves;
  } cases[] = {
      {2, {u"☗２六歩", u"☖３四歩", u"☗２五歩", u"☖８四歩", u"☗７六歩", u"☖８八角成", u"☗同銀",
           u"☖２二銀", u"☗４八銀", u"☖６二銀", u"☗６八玉", u"☖４二玉", u"☗３六歩"}},
      {4, {u"☗２六歩(27)", u"☖３四歩(33)", u"☗２五歩(26)", u"☖８四歩(83)", u"☗７六歩(77)",
           u"☖８八角成(22)", u"☗同銀(79)", u"☖２二銀(31)", u"☗４八銀(39)", u"☖６二銀(71)",
           u"☗６八玉(59)", u"☖４二玉(51)", u"☗３六歩(37)"}},
  };
  const QString preview = dir.path() + "/preview.pdf";
  for (const Case& c : cases) {
    g_nZr2Style = c.style;
    ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    PrintPreviewToPdf(preview);
    for (const QString& pdf : {port.file, preview}) {
      const QStringList lines = PdfMoveLines(pdf);
      EXPECT_GE(lines.size(), 3) << c.style;  // at most six moves to a line
      ExpectWholeMovesInOrder(lines, c.moves);
    }
  }

  // A move code that reaches the edge goes to the next line whole.
  GotoMoveNumberOnLine(6);
  const PrintPageMetrics m = ComputePrintPageMetrics(300, 300, true);
  const int room = int(210 * 300 / 25.4) - 5 * m.mm - m.X;
  const int fill = room / QFontMetrics(MakePrintFont(300)).horizontalAdvance(u"あ"_s) - 2;
  g_szPrintRecordHeader = std::u16string(size_t(fill), u'あ') + u"%A";
  ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
  ExpectWholeMovesInOrder(PdfMoveLines(port.file), {u"☖８八角成"});

  // A line narrower than a move: the move is cut, nothing of it is lost.
  g_szPrintRecordHeader = u"%k";
  g_nZr2Style = 2;
  g_nPrintLeftMarginMm = 190;
  ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
  QString all = PdfText(port.file).normalized(QString::NormalizationForm_KC);
  all.remove(u' ').remove(u'\n').remove(u'\f');
  EXPECT_EQ(all,
            QString::fromStdU16String(std::u16string(u"☗２六歩☖３四歩☗２五歩☖８四歩☗７六歩☖８八角成☗同銀"
                                                     u"☖２二銀☗４八銀☖６二銀☗６八玉☖４二玉☗３六歩"))
                .normalized(QString::NormalizationForm_KC));
}

// The record print as a player reads it: a 角落ち game of long moves
// (６七金右, ２四成香引, ５二銀右成, ４五成桂直) with a long header, an engine
// comment and a variation, printed and previewed at the defaults on A4 and
// with a print font too large for six columns. Every line that another line
// of moves follows holds the same count of moves, each whole and starting in
// the same column, in a text not much smaller than the print font; every word
// is inside the paper and the margins, and no two words overlap.
TEST_F(PrintTest, RecordPrintKeepsItsColumns) {
  Load("long_moves.zr2u");
  ASSERT_EQ(U8(BuildPrintRecordLines(false)[0]), "手合割：角落ち");
  g_nPrintKind = 1;
  struct Case {
    const char* name;
    int fontTenths;
    bool preview;
    int perLine;  // 0: fewer than six
  } cases[] = {
      {"defaults", 160, false, 6},
      {"preview", 160, true, 6},
      {"large font", 280, false, 0},
  };
  const QString preview = dir.path() + "/preview.pdf";
  const double mmPt = 72 / 25.4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_fontPrintPt.size = c.fontTenths;
    QString pdf = port.file;
    if (c.preview) {
      pdf = preview;
      DrawToPdf(preview, [](QPainter& p) {
        p.translate(0, -20);  // the page's outline stands 20 down in the view
        DrawPrintPreviewPage(p, nullptr);
      });
    } else {
      ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    }
    if (const char* shot = std::getenv("NARVO_RECORD_PRINT_PNG"))
      for (int page = 1; page <= PdfPages(pdf); ++page)
        RenderPdf(pdf, page, 100).save(QString::fromUtf8(shot) + c.name + QString::number(page) + ".png");

    // Words by page, then lines by their top; a move is a word that begins
    // with its mark.
    QString bbox = RunTool("pdftotext", {"-bbox", pdf, "-"});
    QStringList pages = bbox.split(u"<page "_s);
    pages.removeFirst();
    ASSERT_FALSE(pages.isEmpty());
    static const QRegularExpression re(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    struct Line {
      double top, height;
      std::vector<double> columns;
      bool moves = false;
    };
    std::vector<Line> lines;
    double headerHeight = 0;
    int moves = 0;
    QSet<QString> moveTexts;
    for (const QString& page : pages) {
      std::vector<PdfWord> words;
      for (const QRegularExpressionMatch& m : re.globalMatch(page))
        words.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                         m.captured(5)});
      // In reading order: line by line, left to right.
      std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        if (std::abs(a.box.top() - b.box.top()) > 1) return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
      });
      for (size_t i = 0; i < words.size(); ++i) {
        const QRectF& box = words[i].box;
        const std::string word = words[i].text.toStdString();
        // Inside the paper, its left margin and the edge no printer prints.
        EXPECT_GE(box.left(), 10 * mmPt - 0.5) << word;
        EXPECT_LE(box.right(), 205 * mmPt + 0.5) << word;
        EXPECT_GE(box.top(), 0) << word;
        EXPECT_LE(box.bottom(), 297 * mmPt) << word;
        for (size_t j = 0; j < i; ++j) {
          const QRectF both = words[j].box.intersected(box);
          EXPECT_FALSE(both.width() > 0.5 && both.height() > 0.5) << "overlaps: " << word;
        }
        if (words[i].text.startsWith(u"印刷："_s)) headerHeight = box.height();
        if (lines.empty() || std::abs(lines.back().top - box.top()) > 1)
          lines.push_back({box.top(), box.height(), {}, false});
        const bool mark = words[i].text.startsWith(u"☗"_s) || words[i].text.startsWith(u"☖"_s);
        if (mark) {
          ++moves;
          moveTexts.insert(words[i].text.normalized(QString::NormalizationForm_KC));
          lines.back().columns.push_back(box.left());
          lines.back().moves = true;
          lines.back().height = box.height();
        }
        // Two moves run into one word, or a move cut in two.
        EXPECT_EQ(words[i].text.count(u"☗"_s) + words[i].text.count(u"☖"_s), mark ? 1 : 0) << word;
      }
    }
    if (!c.preview) EXPECT_EQ(moves, 177 + 11);  // the main line and the variation; the preview shows page 1
    for (const char16_t* move : {u"☗６七金右", u"☗２四成香引", u"☗５二銀右成", u"☗４五成桂直", u"☗４六成桂引"})
      EXPECT_TRUE(moveTexts.contains(QString::fromUtf16(move).normalized(QString::NormalizationForm_KC)))
          << U8(move);
    ASSERT_GT(headerHeight, 0);

    // Every line that moves go on from holds the same count, in the same columns.
    size_t perLine = 0;
    std::vector<double> columns;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].moves && lines[i + 1].moves && lines[i].columns.size() > perLine) {
        perLine = lines[i].columns.size();
        columns = lines[i].columns;
      }
    if (c.perLine) EXPECT_EQ(perLine, size_t(c.perLine));
    else EXPECT_LT(perLine, 6u);
    ASSERT_GE(perLine, 1u);
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      if (!l.moves) continue;
      if (i + 1 < lines.size() && lines[i + 1].moves) EXPECT_EQ(l.columns.size(), perLine) << i;
      ASSERT_LE(l.columns.size(), perLine) << i;
      for (size_t k = 0; k < l.columns.size(); ++k) EXPECT_NEAR(l.columns[k], columns[k], 0.5) << i << " " << k;
      // Set smaller to hold the columns, but not much.
      EXPECT_GE(l.height, headerHeight * 0.79) << i;
    }
  }
}

// ---- Where a wrapped line breaks ---------------------------------------------------

// A comment too long for a line wraps, in the position print and the record
// print, on paper and in the preview, only where Japanese text may break: no
// line begins with a closing mark, a half-width figure such as 37/59 stays
// whole, and no character is split from its combining mark or its other half.
// A word longer than the line is cut between characters.
TEST_F(PrintTest, WrappedLinesBreakWhereJapaneseTextMay) {
  Load("long_moves.zr2u");
  std::u16string comment;
  for (int k = 0; k < 12; ++k) comment += u"ここで先手は２八飛と引いて（ａｂ）、37/59の形。後手も応じた😀";
  comment += u"\nhttps://example.com/" + std::u16string(150, u'a') + u"\n";
  for (int k = 0; k < 40; ++k) comment += u"か\u3099き\u3099e\u0301";
  ASSERT_EQ(AppendComment(g_Record, 3, comment), 0);
  GotoMoveNumberOnLine(3);
  const QString preview = dir.path() + "/preview.pdf";
  for (int kind : {0, 1})
    for (bool inPreview : {false, true}) {
      const std::string what = std::string(kind ? "record" : "position") + (inPreview ? " preview" : "");
      g_nPrintKind = kind;
      QString pdf = port.file;
      if (inPreview) {
        pdf = preview;
        PrintPreviewToPdf(preview);
      } else {
        ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
      }
      int figures = 0, marked = 0, as = 0;
      for (QString line : RunTool("pdftotext", {"-layout", "-l", "1", pdf, "-"}).split(u'\n')) {
        line.remove(u' ');
        if (line.isEmpty()) continue;
        EXPECT_FALSE(QString::fromUtf16(u"、。）」").contains(line[0]) || line[0].isMark())
            << what << ": " << line.toStdString();
        figures += int(line.count(u"37/59"_s));
        marked += int(line.count(QString::fromUtf16(u"か\u3099"))) + int(line.count(u"が"_s));
        as += int(line.count(u'a'));
      }
      EXPECT_EQ(figures, 12) << what;
      EXPECT_EQ(marked, 40) << what;
      EXPECT_EQ(as, 150 + 1) << what;  // the long word and example.com
    }
}

// Margins that leave little of the paper: a top margin past the middle of
// the paper, which leaves the bottom one no room, lets each page run to the
// paper's foot; margins that leave not a line's room down or a character's
// across print the one page, not a page for every line or character.
TEST_F(PrintTest, LargeMarginsPrintFullPagesOrOne) {
  Load("long_moves.zr2u");
  struct Case {
    const char* name;
    int kind, left, top;
    int pages;  // 0: as many as needed, each but the last full
  } cases[] = {
      {"record, top 150", 1, 10, 150, 0}, {"position, top 150", 0, 10, 150, 1},
      {"record, top 1000", 1, 10, 1000, 1}, {"record, left 1000", 1, 1000, 10, 1},
  };
  for (const Case& c : cases) {
    g_nPrintKind = c.kind;
    g_nPrintLeftMarginMm = c.left;
    g_nPrintTopMarginMm = c.top;
    ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    const int pages = PdfPages(port.file);
    if (c.pages) {
      EXPECT_EQ(pages, c.pages) << c.name;
      continue;
    }
    EXPECT_GT(pages, 1) << c.name;
    // The lines of a full page, from 150 mm down to the paper's foot.
    const double pt = 72 / 25.4;
    for (int page = 1; page < pages; ++page) {
      QSet<int> tops;
      double lowest = 0;
      for (const PdfWord& w : PdfWords(port.file, page)) {
        tops.insert(int(w.box.top()));
        lowest = std::max(lowest, w.box.bottom());
      }
      EXPECT_GE(tops.size(), 10) << c.name << " page " << page;
      EXPECT_GT(lowest, 250 * pt) << c.name << " page " << page;
      EXPECT_LE(lowest, 297 * pt) << c.name << " page " << page;
    }
  }
}

// ---- The job -----------------------------------------------------------------------

TEST_F(PrintTest, CopiesArePrintedWhateverTheCollation) {
  for (bool collate : {true, false}) {
    port.copies = 5;
    port.collate = collate;
    ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
    EXPECT_EQ(PdfPages(port.file), 5) << collate;
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PrintTest, CancelAbortAndFailures) {
  // Cancelling the dialog: nothing printed, nothing said.
  port.cancel = true;
  EXPECT_EQ(PrintRecordOrPosition(nullptr, true), 1);
  EXPECT_FALSE(QFile::exists(port.file));
  EXPECT_TRUE(ui.boxes.empty());

  // 中止 after the first page of five stops the job there.
  port.cancel = false;
  port.copies = 5;
  port.abortAfter = 1;
  CNarvoView owner;  // disabled while the job runs; the abort box is not
  EXPECT_EQ(PrintRecordOrPosition(&owner, true), 0);
  EXPECT_TRUE(port.stopEnabled);
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_EQ(port.pagesDone, std::vector<int>{1});
  EXPECT_EQ(PdfPages(port.file), 1);
  EXPECT_EQ(g_pPrintAbortBox, nullptr);
  EXPECT_EQ(g_bPrintingInProgress, 0);
  EXPECT_TRUE(ui.boxes.empty());

  // The command line's print without a printer says so and reports failure.
  port.abortAfter = 0;
  port.hasPrinter = false;
  EXPECT_EQ(PrintRecordOrPosition(nullptr, false), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, u"プリンタがインストールされていません。");

  // A document that cannot be started.
  port.file = dir.path() + "/missing/folder/out.pdf";
  EXPECT_EQ(PrintRecordOrPosition(nullptr, true), 0);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, u"印刷エラー(StartDoc)");
  EXPECT_EQ(g_bPrintingInProgress, 0);
}

// ---- Preview -------------------------------------------------------------------------

TEST_F(PrintTest, PreviewPageAtThePapersSizeWithTheTrimFrame) {
  QImage img(900, 1200, QImage::Format_RGB32);
  img.fill(QColor(128, 128, 128));
  {
    QPainter p(&img);
    DrawPrintPreviewPage(p, nullptr);
  }
  ASSERT_EQ(img.logicalDpiX(), 96);
  const int w = int(210 * 96 / 25.4), h = int(297 * 96 / 25.4);  // A4 at 96 dpi
  auto black = [&](int x, int y) { return img.pixel(x, y) == qRgb(0, 0, 0); };
  EXPECT_TRUE(black(0, 500));
  EXPECT_TRUE(black(w - 1, 500));
  EXPECT_TRUE(black(400, 20));
  EXPECT_TRUE(black(400, 20 + h - 1));
  EXPECT_EQ(img.pixel(w + 2, 500), qRgb(128, 128, 128) | 0xFF000000);
  EXPECT_EQ(img.pixel(400, 19), img.pixel(w + 2, 500));
  // The trim frame, blue, 66 77 316 329 by default.
  const QRgb blue = qRgb(0, 0, 255);
  EXPECT_EQ(img.pixel(64, 200), blue);
  EXPECT_EQ(img.pixel(317, 200), blue);
  EXPECT_EQ(img.pixel(200, 76), blue);
  EXPECT_EQ(img.pixel(200, 329), blue);

  // Nothing while a job prints, no frame without trimming.
  g_bImageTrim = 0;
  img.fill(QColor(128, 128, 128));
  {
    QPainter p(&img);
    DrawPrintPreviewPage(p, nullptr);
  }
  EXPECT_NE(img.pixel(64, 200), blue);
  g_bPrintingInProgress = 1;
  img.fill(QColor(128, 128, 128));
  {
    QPainter p(&img);
    DrawPrintPreviewPage(p, nullptr);
  }
  g_bPrintingInProgress = 0;
  EXPECT_EQ(img.pixel(0, 500), qRgb(128, 128, 128) | 0xFF000000);
}

// ---- Score sheet ----------------------------------------------------------------------

TEST_F(PrintTest, SheetPageCounts) {
  struct Case {
    int handicap;
    int moves;
    int endCode;  // -1 none
    int endSeconds;
    int pages;
  } cases[] = {
      {0, 0, -1, 0, 1},    {0, 150, -1, 0, 1}, {0, 151, -1, 0, 2},
      {0, 150, kEndResign, 75, 2}, {0, 150, kEndResign, 30, 1}, {0, 150, kEndTimeLoss, 60, 2},
      {3, 149, -1, 0, 1},  {3, 150, -1, 0, 2},
  };
  for (const Case& c : cases) {
    ResetRecordTree(g_Record);
    if (c.handicap) StartHandicap(c.handicap);
    else {
      SetInitialBoard(g_StartBoard);
      SetInitialBoard(g_Board);
    }
    PlayRookMoves(c.moves);
    if (c.endCode >= 0) AddEnd(c.endCode, c.endSeconds);
    EXPECT_EQ(CountSheetPages(), c.pages) << c.handicap << " " << c.moves << " " << c.endSeconds;
  }
}

TEST_F(PrintTest, SheetResultBox) {
  EXPECT_EQ(U8(FormatSheetResult()), "手数　　　　　手　　　　　　勝");
  PlayRookMoves(4);
  EXPECT_EQ(U8(FormatSheetResult()), "手数　　　  4手　");
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {kEndResign, "　　　  4手で後手の勝ち"},
      {kEndTimeLoss, "　　　  4手で後手の勝ち"},
      {kEndIllegalLoss, "　　　  4手で先手の反則負け"},
      {kEndIllegalWin, "　　　  3手で先手の反則勝ち"},
      {kEndRepetition, "　　　  4手で千日手"},
      {kEndImpasse, "　　　  4手で持将棋"},
      {kEndSuspend, "手数　　　  4手　"},
  };
  for (const Case& c : cases) {
    ResetRecordTree(g_Record);
    SetInitialBoard(g_Board);
    PlayRookMoves(4);
    AddEnd(c.code, 0);
    EXPECT_EQ(U8(FormatSheetResult()), c.text) << c.code;
  }
}

TEST_F(PrintTest, SheetFormInMillimetres) {
  g_Record.header.firstPlayer = u"山田";
  PlayRookMoves(151, 75);
  AddEnd(kEndResign, 30);
  ASSERT_EQ(PrintScoreSheet(nullptr, true), 1);
  ASSERT_EQ(PdfPages(port.file), 2);
  QImage img = RenderPdf(port.file, 1, 254);  // 10 pixels a millimetre
  // Outline 186 × 268 mm at (12, 10); the header's lines at 30 and 60 mm.
  std::vector<int> rows = DarkRuns(img, false, 120 + 5, 50, 2850);
  ASSERT_GE(rows.size(), 29u);
  EXPECT_NEAR(rows.front(), 100, 2);
  EXPECT_NEAR(rows.back(), 2780, 2);
  // From the header's bottom, 26 rows of 8 mm.
  std::vector<int> grid(rows.end() - 27, rows.end());
  for (int r = 0; r <= 26; ++r) EXPECT_NEAR(grid[size_t(r)], 700 + 80 * r, 2) << r;
  // Column lines: move text 20 mm, time 11 mm, every 31 mm (a row's middle
  // crosses the diagonals too: take a row's top edge).
  std::vector<int> cols = DarkRuns(img, true, 700 + 80 * 2 + 2, 50, 2100);
  std::vector<int> expected;
  for (int c = 0; c < 6; ++c) {
    expected.push_back(120 + 310 * c);
    expected.push_back(120 + 310 * c + 200);
  }
  expected.push_back(120 + 1860);
  for (int x : expected) {
    bool near = false;
    for (int found : cols) near |= std::abs(found - x) <= 2;
    EXPECT_TRUE(near) << x;
  }
  // Page labels and the slots: 151 moves of 75 seconds, the 152nd on page 2.
  QString text = PdfText(port.file);
  EXPECT_TRUE(text.contains("Page 1 / 2"));
  EXPECT_TRUE(text.contains("Page 2 / 2"));
  QImage second = RenderPdf(port.file, 2, 254);
  // Page 2: move 151 in the first column's first row, nothing in the second.
  const int top = 700 + 80;
  EXPECT_TRUE(AnyDark(second, QRect(125, top + 20, 180, 50)));
  EXPECT_FALSE(AnyDark(second, QRect(120 + 310 + 5, top + 20, 180, 50)));
  // Minute 1 in the upper-left triangle, the running total in the lower right.
  EXPECT_TRUE(AnyDark(second, QRect(120 + 200 + 8, top + 8, 25, 30)));
  EXPECT_TRUE(AnyDark(second, QRect(120 + 200 + 45, top + 45, 60, 30)));
}

TEST_F(PrintTest, SheetOfAHandicapGameAndAnEmptyForm) {
  ASSERT_EQ(PrintScoreSheet(nullptr, true), 1);
  QString text = PdfText(port.file);
  EXPECT_FALSE(text.contains("Page"));
  EXPECT_TRUE(text.normalized(QString::NormalizationForm_KC).contains(
      QString::fromUtf16(u"手数").normalized(QString::NormalizationForm_KC)));

  StartHandicap(3);
  PlayRookMoves(2, 30);
  ASSERT_EQ(PrintScoreSheet(nullptr, true), 1);
  QImage img = RenderPdf(port.file, 1, 254);
  const int top = 700 + 80;
  // The upper side's first move stands in the second column, both moves of
  // 30 seconds leave the time cells empty.
  EXPECT_FALSE(AnyDark(img, QRect(125, top + 20, 180, 50)));
  EXPECT_TRUE(AnyDark(img, QRect(120 + 310 + 5, top + 20, 180, 50)));
  EXPECT_FALSE(AnyDark(img, QRect(120 + 310 + 200 + 8, top + 8, 25, 30)));
}

// The header of a real title match and the longest move printed as the user
// sees them, on paper and at the preview's resolution: every word stands
// inside one box of the form (so over no label, line or edge), no two words
// overlap, and each header text is there whole; one too long even for two
// lines ends in "…" in its box.
TEST_F(PrintTest, SheetHeaderTextsStayInTheirBoxes) {
  // The longest move there is, a word of two characters and 不成, needs three
  // silvers: the one from the right going up is 右上.
  ASSERT_EQ(ReadRecordBytes(true, "#ZR2 version=2.0 encoding=UTF-8\r\n"
                                  "後手の持駒：なし\r\n"
                                  "  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n"
                                  "+---------------------------+\r\n"
                                  "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\r\n"
                                  "| ・ ・ ・ ・ ・ ・ ・ 銀 ・|二\r\n"
                                  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\r\n"
                                  "| ・ ・ ・ ・ ・ 銀 ・ 銀 ・|四\r\n"
                                  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\r\n"
                                  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\r\n"
                                  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\r\n"
                                  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\r\n"
                                  "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\r\n"
                                  "+---------------------------+\r\n"
                                  "先手の持駒：なし\r\n\r\n"
                                  "▲３三銀右上不成 △５二玉 ▲４二銀成 △同　玉\r\n"), 0);
  const std::u16string event = u"第７２期王将戦七番勝負第４局　二日制　主催：毎日新聞社・スポーツニッポン新聞社・日本将棋連盟";
  const std::u16string first = u"王将・竜王・名人・王位・叡王・王座・棋王・棋聖　藤井聡太";
  const std::u16string second = u"九段・日本将棋連盟会長・永世七冠・十九世名人資格保持者　羽生善治";
  const std::u16string place = u"東京都立川市「オーベルジュ・ときと」（旧称・立川グランドホテル）特別対局室";
  const std::u16string opening = u"角換わり腰掛け銀　先手４八金・２九飛型対後手６五歩位取り急戦";
  const std::u16string limit = u"各８時間（チェスクロック使用・１分未満切り捨て）";
  const std::u16string start = u"2023/02/25(土) 09:00:00　立川市オーベルジュ・ときと";
  // The reader keeps an item to 100 characters: the longest there can be.
  auto longest = [](const std::u16string& s) {
    std::u16string t;
    while (t.size() < 100) t += s;
    return t.substr(0, 100);
  };
  struct Value {
    const char* what;
    QRectF mm;  // the value's box in the form
    std::u16string text;
  };
  struct Case {
    const char* name;
    bool whole;  // every text fits, if need be on two lines
    std::u16string event, first, second, place, opening, limit, start;
  } cases[] = {
      {"title match", true, event, first, second, place, opening, limit, start},
      {"longest items", false, longest(event), longest(first).substr(0, 79), longest(second).substr(0, 79),
       longest(place), longest(opening), longest(limit), longest(start)},
  };
  // The form's boxes in millimetres: the header's, then the heading and move rows.
  std::vector<QRectF> boxes = {
      {0, 0, 20, 30},     {20, 0, 12, 15},    {32, 0, 63, 15},      {20, 15, 12, 15},   {32, 15, 63, 15},
      {95, 0, 8, 15},     {103, 0, 83, 15},   {95, 15, 18, 7.5},    {113, 15, 73, 7.5}, {95, 22.5, 18, 7.5},
      {113, 22.5, 47, 7.5}, {160, 22.5, 26, 7.5}, {0, 30, 20, 7.5}, {20, 30, 70, 7.5},  {90, 30, 96, 7.5},
      {0, 37.5, 20, 7.5}, {20, 37.5, 70, 7.5}, {90, 37.5, 96, 7.5}, {0, 45, 20, 7.5},   {20, 45, 32, 7.5},
      {52, 45, 20, 7.5},  {72, 45, 38, 7.5},  {0, 52.5, 20, 7.5},   {20, 52.5, 90, 7.5}, {110, 45, 8, 15},
      {118, 45, 68, 7.5}, {118, 52.5, 68, 7.5}};
  for (int row = 0; row < 26; ++row)
    for (int c = 0; c < 6; ++c) {
      boxes.push_back({31.0 * c, 60.0 + 8 * row, 20, 8});
      boxes.push_back({31.0 * c + 20, 60.0 + 8 * row, 11, 8});
    }
  const double pt = 72 / 25.4;  // points a millimetre
  auto onPaper = [&](const QRectF& mm) { return QRectF((12 + mm.x()) * pt, (10 + mm.y()) * pt, mm.width() * pt, mm.height() * pt); };
  auto nfkc = [](const std::u16string& s) {
    return QString::fromStdU16String(s).normalized(QString::NormalizationForm_KC).remove(u' ');
  };
  const QString preview = dir.path() + "/preview.pdf";
  for (const Case& c : cases) {
    RecordHeader& h = g_Record.header;
    h.event = c.event;
    h.firstPlayer = c.first;
    h.secondPlayer = c.second;
    h.place = c.place;
    h.opening = c.opening;
    h.timeLimit = c.limit;
    h.startTime = h.endTime = c.start;
    const Value values[] = {
        {"棋戦", {103, 0, 83, 15}, c.event + u"　　　第"}, {"先手", {32, 0, 63, 15}, c.first},
        {"後手", {32, 15, 63, 15}, c.second},             {"対局場", {113, 15, 73, 7.5}, c.place},
        {"戦型", {113, 22.5, 47, 7.5}, c.opening},       {"持ち時間", {72, 45, 38, 7.5}, c.limit},
        {"開始", {20, 30, 70, 7.5}, c.start},             {"終了", {20, 37.5, 70, 7.5}, c.start},
    };
    ASSERT_EQ(PrintScoreSheet(nullptr, true), 1);
    DrawToPdf(preview, [](QPainter& p) { PrintRecordSheet(p, 1, 96); });
    for (const QString& pdf : {port.file, preview}) {
      const std::string where = std::string(c.name) + (pdf == preview ? " (preview)" : "");
      const std::vector<PdfWord> words = PdfWords(pdf);
      ASSERT_GT(words.size(), 40u) << where;
      std::vector<std::vector<PdfWord>> inValue(std::size(values));
      for (const PdfWord& w : words) {
        const QRectF* own = nullptr;
        for (const QRectF& b : boxes)
          if (onPaper(b).contains(w.box.center())) own = &b;
        if (!own) {
          ADD_FAILURE() << where << ": " << w.text.toStdString() << " outside the form";
          continue;
        }
        EXPECT_TRUE(onPaper(*own).adjusted(-0.3, -0.3, 0.3, 0.3).contains(w.box))
            << where << ": " << w.text.toStdString() << " leaves its box";
        for (const PdfWord& other : words) {
          if (&other == &w) continue;
          EXPECT_FALSE(w.box.adjusted(0.1, 0.1, -0.1, -0.1).intersects(other.box))
              << where << ": " << w.text.toStdString() << " over " << other.text.toStdString();
        }
        for (size_t k = 0; k < std::size(values); ++k)
          if (*own == values[k].mm) inValue[k].push_back(w);
      }
      for (size_t k = 0; k < std::size(values); ++k) {
        // In reading order: line by line, each from the left.
        std::sort(inValue[k].begin(), inValue[k].end(), [](const PdfWord& a, const PdfWord& b) {
          if (std::abs(a.box.center().y() - b.box.center().y()) > a.box.height() / 2)
            return a.box.center().y() < b.box.center().y();
          return a.box.left() < b.box.left();
        });
        QString got;
        for (const PdfWord& w : inValue[k]) got += w.text;
        got.remove(u' ');
        const QString want = nfkc(values[k].text);
        if (c.whole || got == want) {
          EXPECT_EQ(got.toStdString(), want.toStdString()) << where << ": " << values[k].what;
        } else {
          // Cut, with the mark of the cut, after enough to tell what it was.
          const bool marked = got.endsWith(u"..."_s);
          EXPECT_TRUE(marked && want.startsWith(got.chopped(3)))
              << where << ": " << values[k].what << " " << got.toStdString();
          EXPECT_GT(got.size(), 20) << where << ": " << values[k].what;
        }
      }
    }
    if (const char* keep = std::getenv("NARVO_SHEET_PDF")) {
      for (const QString& pdf : {port.file, preview})
        QFile::copy(pdf, QString::fromUtf8(keep) + "-" + (c.whole ? "whole" : "cut") + (pdf == preview ? "-preview.pdf" : ".pdf"));
    }
  }
}

// The preview shows one or two pages at a time and goes from page to page;
// its 印刷 prints the sheet through the print dialog.
TEST_F(PrintTest, SheetPreviewTurnsThePagesAndPrintsFromThere) {
  PlayRookMoves(310);  // three pages
  SheetPreviewDialog preview(CountSheetPages(), nullptr);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  auto button = [&](const char16_t* text) { return preview.Button(QString::fromUtf16(text)); };
  EXPECT_EQ(preview.StatusText(), u"ページ 1"_s);
  EXPECT_FALSE(button(u"前ページ(&V)")->isEnabled());
  EXPECT_FALSE(button(u"縮小(&O)")->isEnabled());
  if (const char* shot = std::getenv("NARVO_SHEET_PREVIEW_PNG")) preview.grab().save(QString::fromUtf8(shot));
  // Something of the form is on the page: the view is not all paper and grey.
  QImage shown = preview.grab().toImage();
  EXPECT_TRUE(AnyDark(shown, QRect(shown.width() / 3, shown.height() / 3, shown.width() / 3, shown.height() / 3)));

  QTest::keyClick(&preview, Qt::Key_PageDown);
  EXPECT_EQ(preview.StatusText(), u"ページ 2"_s);
  button(u"2 ページ(&T)")->click();
  EXPECT_EQ(preview.StatusText(), u"ページ 2-3"_s);
  EXPECT_FALSE(button(u"次ページ(&N)")->isEnabled());
  button(u"前ページ(&V)")->click();
  EXPECT_EQ(preview.StatusText(), u"ページ 1-2"_s);
  // A larger page is shown alone, and two pages are offered again once fitted.
  button(u"拡大(&I)")->click();
  EXPECT_EQ(preview.ShownPages(), 1);
  EXPECT_EQ(preview.StatusText(), u"ページ 1"_s);
  EXPECT_FALSE(button(u"2 ページ(&T)")->isEnabled());
  button(u"拡大(&I)")->click();
  EXPECT_FALSE(button(u"拡大(&I)")->isEnabled());
  QTest::keyClick(&preview, Qt::Key_End);
  EXPECT_EQ(preview.FirstShownPage(), 3);
  button(u"縮小(&O)")->click();
  button(u"縮小(&O)")->click();
  EXPECT_TRUE(button(u"2 ページ(&T)")->isEnabled());
  preview.close();

  // 印刷 leaves the preview for the print dialog and prints every page.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<SheetPreviewDialog*>(QApplication::activeModalWidget()))
      d->Button(QString::fromUtf16(u"印刷(&P)..."))->click();
  });
  PreviewScoreSheet(nullptr);
  EXPECT_EQ(port.dialogs, 1);
  EXPECT_EQ(PdfPages(port.file), 3);
}

// ---- Any paper ---------------------------------------------------------------------

struct Paper {
  const char* name;
  QPageSize::PageSizeId size;
  QPageLayout::Orientation orientation;
};
const Paper kPapers[] = {
    {"A4", QPageSize::A4, QPageLayout::Portrait},       {"A5", QPageSize::A5, QPageLayout::Portrait},
    {"B5", QPageSize::JisB5, QPageLayout::Portrait},    {"A4 landscape", QPageSize::A4, QPageLayout::Landscape},
    {"Letter", QPageSize::Letter, QPageLayout::Portrait}};

// Every word of every page of the PDF inside the paper and over no other;
// returns the characters of all the words, sorted.
QString ExpectWordsOnPaper(const QString& pdf, const Paper& paper, const std::string& what,
                          QMarginsF marginsMm = {}) {
  QSizeF size = QPageSize(paper.size).size(QPageSize::Millimeter);  // points are rounded
  if (paper.orientation == QPageLayout::Landscape) size.transpose();
  const QRectF mm = QRectF(QPointF(), size).marginsRemoved(marginsMm);
  const QRectF area = QRectF(mm.topLeft() * 72 / 25.4, mm.size() * 72 / 25.4).adjusted(-0.5, -0.5, 0.5, 0.5);
  QString all;
  for (int page = 1; page <= PdfPages(pdf); ++page) {
    const std::vector<PdfWord> words = PdfWords(pdf, page);
    for (const PdfWord& w : words) {
      all += w.text;
      EXPECT_TRUE(area.contains(w.box)) << what << " page " << page << ": " << w.text.toStdString() << " at "
                                        << w.box.left() << "," << w.box.top() << " - " << w.box.right() << ","
                                        << w.box.bottom();
      for (const PdfWord& other : words) {
        if (&other != &w) {
          EXPECT_FALSE(w.box.adjusted(0.1, 0.1, -0.1, -0.1).intersects(other.box))
              << what << " page " << page << ": " << w.text.toStdString() << " over " << other.text.toStdString();
        }
      }
    }
  }
  all.remove(u' ');
  std::sort(all.begin(), all.end());
  return all;
}

// Both players named and a rook and three pawns in each hand: a board
// diagram with every part of it drawn.
void SetPlayersAndHands() {
  g_Record.header.firstPlayer = u"羽生善治";
  g_Record.header.secondPlayer = u"大山康晴";
  for (uint8_t* hand : {g_Board.hands[0], g_Board.hands[1]}) {
    hand[kRook] = 1;
    hand[kPawn] = 3;
  }
}

// The score sheet on any paper: the form whole on it, in its proportions, and
// every word of the A4 print there, on paper and over no other word.
TEST_F(PrintTest, SheetFitsEveryPaper) {
  g_Record.header.firstPlayer = u"羽生善治";
  g_Record.header.secondPlayer = u"大山康晴";
  g_Record.header.event = u"名人戦";
  PlayRookMoves(150, 75);
  AddEnd(kEndResign, 75);  // a second page: the pages are labelled
  QString a4;
  for (const Paper& paper : kPapers) {
    port.paper = QPageSize(paper.size);
    port.orientation = paper.orientation;
    ASSERT_EQ(PrintScoreSheet(nullptr, true), 1);
    ASSERT_EQ(PdfPages(port.file), 2) << paper.name;
    const QString chars = ExpectWordsOnPaper(port.file, paper, paper.name);
    if (a4.isEmpty()) a4 = chars;
    EXPECT_EQ(chars.toStdString(), a4.toStdString()) << paper.name;
    // The outline: 186 × 268 mm as drawn, with paper all round it.
    const int dpi = 100;
    const QImage img = RenderPdf(port.file, 1, dpi);
    const QRect drawn = DarkBounds(img, img.rect());
    EXPECT_TRUE(img.rect().adjusted(3, 3, -3, -3).contains(drawn)) << paper.name;
    const std::vector<int> lines = DarkRuns(img, false, drawn.left() + 3, 0, img.height() - 1);
    ASSERT_FALSE(lines.empty()) << paper.name;
    EXPECT_NEAR(double(drawn.width()) / (drawn.bottom() - lines.front()), 186.0 / 268, 0.01) << paper.name;
  }
}

// The position print's board diagram with both hands on any paper, in the
// default print font and in a large one: where the paper has no room for it
// at its size it is made smaller, and all of it is on the paper, no word over
// another.
TEST_F(PrintTest, BoardFitsEveryPaperAndFont) {
  SetPlayersAndHands();
  for (int points : {16, 36}) {
    g_fontPrintPt.size = points * 10;
    for (const Paper& paper : kPapers) {
      const std::string what = paper.name + (" " + std::to_string(points) + " pt");
      port.paper = QPageSize(paper.size);
      port.orientation = paper.orientation;
      ASSERT_EQ(PrintRecordOrPosition(nullptr, true), 1);
      const QString chars = ExpectWordsOnPaper(port.file, paper, what);
      // The whole board, the hands and the names.
      for (const auto& [piece, count] : {std::pair{u'歩', 20}, {u'香', 4}, {u'桂', 4}, {u'銀', 4}, {u'金', 4},
                                         {u'角', 2}, {u'飛', 4}, {u'玉', 2}, {u'羽', 1}, {u'康', 1}})
        EXPECT_EQ(chars.count(QChar(piece)), count) << what << " " << QString(QChar(piece)).toStdString();
    }
  }
}

// A printer that prints no nearer the paper's edges than its margins, with
// the page laid out from the paper's corner or from within those margins,
// chosen in the dialog or the default one: the position print and the score
// sheet both keep every word within them.
TEST_F(PrintTest, PrintsWithinThePrintersMargins) {
  SetPlayersAndHands();
  g_Record.header.event = u"名人戦";
  const Paper papers[] = {{"A4", QPageSize::A4, QPageLayout::Portrait},
                          {"Letter", QPageSize::Letter, QPageLayout::Portrait},
                          {"A4 landscape", QPageSize::A4, QPageLayout::Landscape},
                          {"A6", QPageSize::A6, QPageLayout::Portrait}};
  const QMarginsF margins(6.35, 6.35, 6.35, 6.35);
  port.minimumMargins = margins;
  for (bool fullPage : {true, false}) {
    port.fullPage = fullPage;
    for (const Paper& paper : papers) {
      port.paper = QPageSize(paper.size);
      port.orientation = paper.orientation;
      const std::string what = paper.name + std::string(fullPage ? " from the corner" : " within the margins");
      ASSERT_EQ(PrintScoreSheet(nullptr, fullPage), 1);
      QString chars = ExpectWordsOnPaper(port.file, paper, what + " sheet", margins);
      EXPECT_TRUE(chars.contains(u'羽')) << what;
      for (int points : {16, 36}) {
        g_fontPrintPt.size = points * 10;
        ASSERT_EQ(PrintRecordOrPosition(nullptr, fullPage), 1);
        chars = ExpectWordsOnPaper(port.file, paper, what + " " + std::to_string(points) + " pt", margins);
        EXPECT_EQ(chars.count(u'歩'), 20) << what << " " << points;
        EXPECT_EQ(chars.count(u'羽'), 1) << what << " " << points;
      }
    }
  }
}

// The position preview lays the page out as the default printer will print
// it: within that printer's margins.
TEST_F(PrintTest, PositionPreviewKeepsWithinThePrintersMargins) {
  SetPlayersAndHands();
  g_fontPrintPt.size = 360;
  g_nPrintLeftMarginMm = 3;
  port.minimumMargins = QMarginsF(6.35, 6.35, 6.35, 6.35);
  ASSERT_EQ(PrintRecordOrPosition(nullptr, false), 1);
  const std::vector<PdfWord> printed = PdfWords(port.file, 1);
  const QString preview = dir.path() + "/preview.pdf";
  PrintPreviewToPdf(preview);
  const std::vector<PdfWord> shown = PdfWords(preview, 1);
  const double left = 6.35 * 72 / 25.4 - 0.5, right = (210 - 6.35) * 72 / 25.4 + 0.5;
  for (const auto& [words, what] : {std::pair{&printed, "print"}, {&shown, "preview"}})
    for (const PdfWord& w : *words) {
      EXPECT_GE(w.box.left(), left) << what << ": " << w.text.toStdString();
      EXPECT_LE(w.box.right(), right) << what << ": " << w.text.toStdString();
    }
  // The same board in both: its file numerals as far apart.
  auto across = [](const std::vector<PdfWord>& words) {
    double nine = 0, one = 0;
    for (const PdfWord& w : words) {
      if (w.text == "9") nine = w.box.left();
      if (w.text == "1") one = w.box.left();
    }
    return one - nine;
  };
  EXPECT_NEAR(across(shown), across(printed), across(printed) * 0.03);
}

}  // namespace
