// Pictures of the board view: clipboard, files of each type, the trimming of
// print preview, the names made from the template and the save dialog.
#include "output/board_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/file_commands.h"
#include "record/atomic_file.h"
#include "record/header.h"
#include "record/text.h"
#include "settings/folders.h"
#include "tests/support/board_view_fixture.h"
#include "tests/support/file_faults.h"
#include "tests/support/file_picks.h"
#include "tests/support/record_building.h"

namespace {

QImage Decode(const std::string& bytes) {
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
  return image.convertToFormat(QImage::Format_RGB32);
}

// Mean difference per channel, 0..255.
double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

class BoardImageTest : public BoardViewFixture, protected FilePicks {
protected:
  void SetUp() override {
    SetUpView();
    g_AppMode = kModeView;
    g_nImageTypeIndex = 1;
    folder = PathFromNative(dir.Path());
  }
  void TearDown() override {
    g_szRecordFilePath.clear();
    g_szRecordTitle.clear();
    BoardViewFixture::TearDown();
  }
  QImage Expected() {
    const QImage whole = FreshViewPaint(*view);
    return whole.copy(0, 0, whole.width() - 1, whole.height() - 1);
  }
  std::string Read(const std::u16string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << Utf16ToUtf8(path);
    return bytes;
  }
  const ScratchFolder dir{"img"};
  std::u16string folder;
};

TEST_F(BoardImageTest, ClipboardAndFilesShowTheViewsOwnDrawing) {
  const QImage expected = Expected();
  CopyBitmapToClipboard(view.get());
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), expected);
  EXPECT_EQ(ui.status.back(), u"クリップボードへビットマップを出力しました。");
  struct Case {
    const char16_t* name;
    double tolerance;  // 0: pixel for pixel
  } cases[] = {{u"v.png", 0}, {u"v.bmp", 0}, {u"v.jpg", 6}, {u"v.gif", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    ASSERT_EQ(SaveViewImage(view.get(), folder + c.name), 0);
    EXPECT_EQ(ui.status.back(), u"画像ファイル(" + folder + c.name + u")を出力しました。");
    const std::string bytes = Read(folder + c.name);
    const QImage saved = Decode(bytes);
    ASSERT_EQ(saved.size(), expected.size());
    if (c.tolerance == 0) EXPECT_EQ(saved, expected);
    else EXPECT_LT(MeanDifference(saved, expected), c.tolerance);
  }
  const QImage gif = Decode(Read(folder + u"v.gif"));
  std::set<QRgb> colours;
  for (int y = 0; y < gif.height(); ++y)
    for (int x = 0; x < gif.width(); ++x) colours.insert(gif.pixel(x, y));
  EXPECT_LE(colours.size(), 256u);
  // A folder that is not there is made; one that cannot be is named.
  ASSERT_EQ(SaveViewImage(view.get(), folder + u"new.png/deeper/v.png"), 0);
  EXPECT_EQ(Decode(Read(folder + u"new.png/deeper/v.png")).size(), expected.size());
  ui.status.clear();
  EXPECT_EQ(SaveViewImage(view.get(), folder + u"v.png/under/v.png"), -1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, u"フォルダ(" + folder + u"v.png/under/)が作成できません。");
  EXPECT_TRUE(ui.status.empty());
  // A target that cannot be written: the failure is told, nothing is claimed.
  EXPECT_EQ(SaveViewImage(view.get(), folder + u"new"), -1);  // "new.png" would be a folder
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, u"画像ファイル(" + folder + u"new.png)の保存に失敗しました。");
}

TEST_F(BoardImageTest, PreviewTrimsAndCopiesOneBitDeep) {
  view->resize(400, 420);
  g_AppMode = kModePreview;
  g_bImageTrim = 1;
  EXPECT_EQ(CaptureViewImage(view.get()).size(), QSize(250, 252));
  ASSERT_EQ(SaveViewImage(view.get(), folder + u"t.png"), 0);
  EXPECT_EQ(Decode(Read(folder + u"t.png")).size(), QSize(250, 252));
  g_bMonochromeCopy = 1;
  CopyBitmapToClipboard(view.get());
  g_bMonochromeCopy = 0;
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(250, 252));
  std::set<QRgb> colours;
  for (int y = 0; y < copied.height(); ++y)
    for (int x = 0; x < copied.width(); ++x) colours.insert(copied.pixel(x, y));
  EXPECT_LE(colours.size(), 2u);
  // Without trimming, the view below the preview bar.
  g_bImageTrim = 0;
  EXPECT_EQ(ImageCaptureRect(400, 420), QRect(0, 20, 399, 399));
}

TEST_F(BoardImageTest, NamesFromTheTemplate) {
  RecordHeader& h = g_Record.header;
  h.firstPlayer = u"A/B";
  h.secondPlayer = u"C\nD";
  h.event = u"E";
  h.opening = u"S";
  h.title = u"U";
  h.place = u"H";
  h.publishedIn = u"R";
  h.problemName = u"P";
  h.userItems[0] = u"X1";
  g_szRecordFilePath = u"/r/games/abc.dovu";
  g_szRecordTitle = u"abc";
  for (int file = 9; file >= 4; --file) {  // pawns forward on both sides
    AddMoveAndGo((file * 10 + 7) | (file * 10 + 6) << 8);
    AddMoveAndGo(((10 - file) * 10 + 3) | ((10 - file) * 10 + 4) << 8);
  }
  ASSERT_EQ(g_Record.moveNumber, 12);
  ASSERT_EQ(AppendComment(g_Record, 12, u"x/y"), 0);
  const std::u16string docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdU16String() + u"/";
  const std::u16string pics = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdU16String() + u"/";
  const std::u16string desk = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdU16String() + u"/";
  struct Case {
    std::u16string tmpl, expected;
  } cases[] = {
      {u"%M%f%N手", docs + u"abc12手"},
      {u"%n|%b|%w|%i|%s|%u|%h|%r|%1", u"12|A_B|C_D|E|S|U|H|R|X1"},
      {u"%F|%k|%p|%e", u"/r/games/abc|/r/games|" + pics + u"|" + desk},
      {u"%+|%/2|%*|%%|%Q|%", u"本手順|P|x_y_|%|%Q|%"},
      {u"%d", g_szProgramFolder},
  };
  for (const Case& c : cases) {
    g_szImageFileNameFormat = c.tmpl;
    EXPECT_EQ(Utf16ToUtf8(ExpandImageFileName()), Utf16ToUtf8(c.expected)) << Utf16ToUtf8(c.tmpl);
  }
  g_szImageFileNameFormat = u"%Y%y%t%l";
  const std::u16string dated = ExpandImageFileName();
  EXPECT_EQ(dated.find(u'/'), std::u16string::npos);
  EXPECT_GT(dated.size(), 14u);
}

// Header fields name no folder, however the template places them: every
// image lands in the folder the template's own text names, or none is
// written. The files under the home and the one the "/tmp" case would make
// are compared before and after each save.
TEST_F(BoardImageTest, TemplateNamedImagesStayInTheirFolder) {
  const std::u16string home = PathFromNative(QDir::homePath().toStdString()) + u"/";
  const std::u16string docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdU16String() + u"/";
  const std::u16string pid = PathFromNative(std::to_string(getpid()));
  const std::u16string outside = u"/tmp/narvo-escape" + pid + u".png";
  auto files = [&] {
    std::set<std::u16string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(PathToNative(home)))
      if (e.is_regular_file()) found.insert(PathFromNative(e.path().string()));
    if (std::filesystem::exists(PathToNative(outside))) found.insert(outside);
    return found;
  };
  struct Case {
    std::u16string tmpl;
    const char16_t* first;
    const char16_t* second;
    std::u16string landed;  // empty: refused
    bool noName = false;    // refused as naming no file
  } cases[] = {
      {u"%M%b/%N", u"..", u"", docs + u"_/0.png"},
      {u"%M%b/%w/%N", u".", u"..", docs + u"_/_/0.png"},
      {u"%M%b/%N", u"", u"", docs + u"0.png"},                   // an empty field inside: no step
      {u"%b/%N", u"a/b", u"", docs + u"a_b/0.png"},              // relative names go to the documents
      {u"%M%b/../%N", u"x", u"", docs + u"0.png"},               // the template's own ".."
      {u"%b/%w/narvo-escape" + pid, u"", u"tmp", u""},           // would be /tmp/...
      {u"%M.%b./%N", u"", u"", u""},                             // would be the home
      {u"%b%w", u"", u"", u"", true},                            // nothing at all
      {u"%M%b", u"", u"", u"", true},                            // would be ".png"
      {u"%M%w.jpg", u"x", u"", u"", true},                       // an extension alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.tmpl + u" " + c.first + u"|" + c.second));
    g_szImageFileNameFormat = c.tmpl;
    g_Record.header.firstPlayer = c.first;
    g_Record.header.secondPlayer = c.second;
    ui.boxes.clear();
    const std::set<std::u16string> before = files();
    const int result = SaveImageByTemplate(view.get());
    std::set<std::u16string> made;
    for (const std::u16string& f : files())
      if (!before.count(f)) made.insert(f);
    std::error_code ignored;
    std::filesystem::remove(PathToNative(outside), ignored);
    if (c.landed.empty()) {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(made.empty()) << Utf16ToUtf8(made.empty() ? u"" : *made.begin());
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text,
                c.noName ? u"画像ファイル名書式(" + c.tmpl + u")では、この棋譜のファイル名ができないため、保存できません。"
                         : u"画像ファイル名(" + ExpandImageFileName() +
                               u")は、書式で指定したフォルダの外になるため、保存できません。");
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(made, std::set<std::u16string>{c.landed});
      EXPECT_TRUE(ui.boxes.empty());
      std::filesystem::remove(PathToNative(c.landed), ignored);
    }
  }
  // The save dialog offers such a name without the folder it was led to.
  g_szImageFileNameFormat = u"%b/%w/narvo-escape" + pid;
  g_Record.header.firstPlayer = u"";
  g_Record.header.secondPlayer = u"tmp";
  SaveImageAs(view.get());
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().fileName, u"narvo-escape" + pid);
  // And a name that is no file's with its folder alone.
  for (const char16_t* tmpl : {u"%M%b", u"%M%b.png"}) {
    g_szImageFileNameFormat = tmpl;
    SaveImageAs(view.get());
    EXPECT_EQ(requests.back().fileName, docs);
  }
}

TEST_F(BoardImageTest, SaveDialogTypesAndExtensions) {
  g_szRecordTitle = u"abc";
  g_szImageFileNameFormat = folder + u"%f";
  // The default name has no extension: PNG first, and ".png" added.
  picks = {{folder + u"abc", 1}};
  SaveImageAs(view.get());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, u"画像の保存");
  EXPECT_EQ(requests[0].fileName, folder + u"abc");
  EXPECT_EQ(requests[0].filterIndex, 1);
  ASSERT_EQ(requests[0].filters.size(), 4u);
  EXPECT_EQ(requests[0].filters[3].first, u"GIF形式(*.gif)");
  EXPECT_TRUE(std::filesystem::exists(dir.Path("abc.png")));
  // a.txt as JPEG is a.txt.jpg, and JPEG is remembered.
  picks = {{folder + u"a.txt", 2}};
  SaveImageAs(view.get());
  EXPECT_EQ(Decode(Read(folder + u"a.txt.jpg")).size(), Expected().size());
  picks = {};
  SaveImageAs(view.get());
  EXPECT_EQ(requests.back().filterIndex, 2);
  // A name's own extension chooses the type shown.
  g_szImageFileNameFormat = folder + u"%f.GIF";
  SaveImageAs(view.get());
  EXPECT_EQ(requests.back().filterIndex, 4);
  // The named save takes the remembered type when the name has none.
  EXPECT_EQ(SaveViewImage(view.get(), folder + u"named"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("named.jpg")));
}


// The coordinates in a saved picture, found from its pixels: the board's frame
// (the background around it, its shadow), the outer grid lines (the only
// long black runs) and the ink in the margins between them. Every digit and
// numeral must be whole there, with clear board to the grid and the frame.
class BoardImageCoordinates : public BoardViewFixture {
protected:
  void SetUp() override {}
};

bool Dark(QRgb p) { return qGray(p) < 80; }


// One glyph drawn alone on white in the font the board uses: its dark
// pixels and their bounding box.
struct Glyph {
  int ink;
  PixelRect box;
};
Glyph GlyphAlone(QChar glyph) {
  QImage g(100, 100, QImage::Format_RGB32);
  g.fill(Qt::white);
  {
    QPainter p(&g);
    p.setFont(MakeFont(g_fontCoords.face, g_fontCoords.size, g_fontCoords.bold, g_fontCoords.italic != 0));
    p.setPen(Qt::black);
    p.drawText(30, 60, QString(glyph));
  }
  Glyph out{0, {100, 100, 0, 0}};
  for (int y = 0; y < g.height(); ++y)
    for (int x = 0; x < g.width(); ++x)
      if (Dark(g.pixel(x, y))) {
        ++out.ink;
        out.box = {std::min(out.box.left, x), std::min(out.box.top, y), std::max(out.box.right, x + 1),
                   std::max(out.box.bottom, y + 1)};
      }
  return out;
}

// The glyph is all there: the same size as alone (smoothed faces may gain or
// lose a pixel at an edge on wood) and, when not smoothed, the same pixels.
void ExpectWhole(int ink, const PixelRect& box, QChar glyph) {
  const Glyph alone = GlyphAlone(glyph);
  EXPECT_NEAR(box.Width(), alone.box.Width(), 1);
  EXPECT_NEAR(box.Height(), alone.box.Height(), 1);
  if (std::abs(g_fontCoords.size) <= 16) EXPECT_EQ(ink, alone.ink);
}

TEST_F(BoardImageCoordinates, WholeInsideTheBoardAndClearOfGridAndFrame) {
  const QRgb background = qRgb(128, 128, 128), shadow = qRgb(0x42, 0x42, 0x42);
  const struct {
    const char16_t* face;
    int size;
  } fonts[] = {{nullptr, 0}, {u"IPAGothic", -21}, {u"IPAMincho", -9}};
  for (int set : {3, 4, 5, 6}) {
    for (bool flipped : {false, true}) {
      for (const auto& font : fonts) {
        SetUpView(set, flipped);
        g_AppMode = kModeView;
        if (font.face) g_fontCoords = {font.face, font.size, 0, 0};
        const CellSize c = CurrentCellSize();
        SCOPED_TRACE(testing::Message() << "set " << set << (flipped ? " flipped " : " ") << "font "
                                        << g_fontCoords.size);
        view->resize(CalcBoardWindowWidth(c, 1.0), 9 * c.h + 70 + 2 * c.pad);
        StartFrom(SfenPosition("9/9/9/9/9/9/9/9/9 b -"));  // no piece darkens a line
        const ScratchFolder out{"coords"};
        const std::u16string path = PathFromNative(out.Path()) + u"b.png";
        ASSERT_EQ(SaveViewImage(view.get(), path), 0);
        QImage img(QString::fromStdU16String(path));
        img = img.convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull());
        if (const char* dir = std::getenv("NARVO_RENDER_DIR"))
          img.save(QStringLiteral("%1/coords-%2-%3-%4.png").arg(dir).arg(set).arg(flipped).arg(g_fontCoords.size));

        // From the middle of the board outward: the frame is where the
        // background (left, top) or the shadow (right, bottom) begins.
        const PixelRect mid = SquareRect(c, 55, flipped);
        const int cx = (mid.left + mid.right) / 2, cy = (mid.top + mid.bottom) / 2;
        int left = cx, right = cx, top = cy, bottom = cy;
        while (left > 0 && img.pixel(left - 1, cy) != background) --left;
        while (right < img.width() - 1 && img.pixel(right, cy) != shadow) ++right;
        while (top > 0 && img.pixel(cx, top - 1) != background) --top;
        while (bottom < img.height() - 1 && img.pixel(cx, bottom) != shadow) ++bottom;
        // Outer grid lines: the first and last black runs longer than a square.
        auto longRunAcross = [&](int x, int y, int dx, int dy, int length) {
          for (int i = 0; i < length; ++i)
            if (img.pixel(x + i * dx, y + i * dy) != qRgb(0, 0, 0)) return false;
          return true;
        };
        std::vector<int> linesX, linesY;
        for (int x = left; x < right; ++x)
          if (longRunAcross(x, cy - c.h, 0, 1, 2 * c.h)) linesX.push_back(x);
        for (int y = top; y < bottom; ++y)
          if (longRunAcross(cx - c.w, y, 1, 0, 2 * c.w)) linesY.push_back(y);
        ASSERT_EQ(linesX.size(), 10u);
        ASSERT_EQ(linesY.size(), 10u);

        // Ink of the margin on each side, per file or rank, and nothing dark
        // just outside the frame.
        auto inkIn = [&](int x0, int y0, int x1, int y1, PixelRect* box) {
          int n = 0;
          *box = {x1, y1, x0, y0};
          for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
              if (Dark(img.pixel(x, y))) {
                ++n;
                *box = {std::min(box->left, x), std::min(box->top, y), std::max(box->right, x + 1),
                        std::max(box->bottom, y + 1)};
              }
          return n;
        };
        const int gap = 2;
        for (int i = 0; i < 9; ++i) {
          // Column i from the left and row i from the top, between their lines.
          const int file = flipped ? i + 1 : 9 - i, rank = flipped ? 9 - i : i + 1;
          PixelRect box;
          const int x0 = linesX[i] + 1, x1 = linesX[i + 1], y0 = linesY[i] + 1, y1 = linesY[i + 1];
          const int digitInk = flipped ? inkIn(x0, linesY[9] + 1, x1, bottom, &box) : inkIn(x0, top, x1, linesY[0], &box);
          {
            SCOPED_TRACE(testing::Message() << "file " << file);
            ExpectWhole(digitInk, box, QChar(u'0' + file));
          }
          if (flipped) {
            EXPECT_GE(box.top - (linesY[9] + 1), gap) << "file " << file;
            EXPECT_GE(bottom - box.bottom, gap) << "file " << file;
          } else {
            EXPECT_GE(box.top - top, gap) << "file " << file;
            EXPECT_GE(linesY[0] - box.bottom, gap) << "file " << file;
          }
          const int numeralInk = flipped ? inkIn(left, y0, linesX[0], y1, &box) : inkIn(linesX[9] + 1, y0, right, y1, &box);
          {
            SCOPED_TRACE(testing::Message() << "rank " << rank);
            ExpectWhole(numeralInk, box, QChar(u"一二三四五六七八九"[rank - 1]));
          }
          if (flipped) {
            EXPECT_GE(box.left - left, gap) << "rank " << rank;
            EXPECT_GE(linesX[0] - box.right, gap) << "rank " << rank;
          } else {
            EXPECT_GE(box.left - (linesX[9] + 1), gap) << "rank " << rank;
            EXPECT_GE(right - box.right, gap) << "rank " << rank;
          }
        }
        // The other two margins are bare.
        PixelRect box;
        EXPECT_EQ(flipped ? inkIn(linesX[0], top, linesX[9] + 1, linesY[0], &box)
                          : inkIn(linesX[0], linesY[9] + 1, linesX[9] + 1, bottom, &box), 0);
        EXPECT_EQ(flipped ? inkIn(linesX[9] + 1, linesY[0], right, linesY[9] + 1, &box)
                          : inkIn(left, linesY[0], linesX[0], linesY[9] + 1, &box), 0);
        TearDown();
      }
    }
  }
}

}  // namespace
