/*
 * Captures the board view's drawn picture, or the trimmed part of a preview page, and sends it to
 * the clipboard or to a PNG, JPEG, BMP or GIF file. CaptureViewImage feeds both
 * CopyBitmapToClipboard and SaveViewImage; SaveViewImage encodes through EncodeImage and writes
 * the file atomically. SaveViewImage is reached either from SaveImageByTemplate, which expands
 * g_szImageFileNameFormat through ExpandImageFileName, or from SaveImageAs, which offers that
 * expansion in a save dialog. g_nImageTypeIndex is shared state: it supplies the extension for
 * names without one and the dialog's default filter, and the dialog's choice updates it.
 */
#include "output/board_image.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QStandardPaths>

#include "app/file_commands.h"
#include "app/file_name_builder.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "record/atomic_file.h"
#include "record/clipboard_text.h"
#include "record/datetime.h"
#include "record/header.h"
#include "record/record.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "view/narvo_view.h"

// When nonzero, a clipboard copy made in preview mode is reduced to one bit per pixel; outside
// preview it has no effect.
int g_bMonochromeCopy = 0;
// Index into kTypeExts, kept in 1..4, with 1 (png) as the default.
int g_nImageTypeIndex = 1;

namespace {

constexpr int kPreviewBarHeight = 20;
// Entry 0 stands for "no known type"; entries 1 to 4 follow the order of the save dialog's
// filters, so a filter index doubles as a type index.
const char16_t* const kTypeExts[5] = {u"", u"png", u"jpg", u"bmp", u"gif"};

// Expects an already-lowercased extension; only the four listed spellings match, so "jpeg" or ""
// gives 0.
int TypeOfExt(const std::u16string& lowerExt) {
  for (int i = 1; i <= 4; ++i)
    if (lowerExt == kTypeExts[i]) return i;
  return 0;
}

std::u16string FolderOf(QStandardPaths::StandardLocation where) {
  std::u16string f = QStandardPaths::writableLocation(where).toStdU16String();
  // The trailing slash lets a template put a bare name after %e, %m or %p; an empty location
  // becomes "/".
  if (f.empty() || f.back() != u'/') f += u'/';
  return f;
}

// Quantises to an 8-bit palette without dithering and streams the GIF into a string; any failed
// step yields an empty string, which callers treat as failure.
std::string EncodeGif(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes,
                              [](GifFileType* g, const GifByteType* data, int size) {
                                static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(data),
                                                                               size_t(size));
                                return size;
                              },
                              &error);
  if (!gif) return {};
  // The map always has 256 entries to match the 8-bit colour resolution; entries beyond the
  // image's palette stay black.
  GifColorType colors[256] = {};
  const QList<QRgb> table = image.colorTable();
  for (int i = 0; i < table.size() && i < 256; ++i)
    colors[i] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
  ColorMapObject* map = GifMakeMapObject(256, colors);
  // Screen descriptor, then a full-size, non-interlaced image descriptor with no local map; once
  // ok turns false, the later steps and the row loop are skipped.
  bool ok = map && EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < image.height(); ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(image.constScanLine(y)), image.width()) == GIF_OK;
  // Closing runs on every path, so the handle is released even after a failed row.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (map) GifFreeMapObject(map);
  return ok ? bytes : std::string();
}

}  // namespace

// The trim rectangle stores left, top, right and bottom, turned here into a size. Without
// trimming, the 20-pixel preview bar is skipped outside preview; for example, an 800x600 view in
// preview gives QRect(0, 20, 799, 579).
QRect ImageCaptureRect(int viewWidth, int viewHeight) {
  if (g_AppMode == kModePreview && g_bImageTrim)
    return QRect(g_rcImageTrim[0], g_rcImageTrim[1], g_rcImageTrim[2] - g_rcImageTrim[0],
                 g_rcImageTrim[3] - g_rcImageTrim[1]);
  const int offset = g_AppMode == kModePreview ? kPreviewBarHeight : 0;
  return QRect(0, offset, viewWidth - 1, viewHeight - offset - 1);
}

QImage CaptureViewImage(CNarvoView* view) {
  if (!view) return {};
  // Whatever waits to be drawn is drawn first: the picture is the view as it stands.
  view->RepaintArea(view->rect());
  const QImage& drawn = view->Image();
  // The rectangle is worked out on the view's own image size, not on the widget's geometry.
  QRect r = ImageCaptureRect(drawn.width(), drawn.height());
  // The trim frame lies on the page, which may be scrolled.
  if (g_AppMode == kModePreview && g_bImageTrim) r.translate(-view->PreviewScroll());
  // A degenerate trim rectangle or an empty view gives a null image, which callers report as
  // failure.
  if (r.width() <= 0 || r.height() <= 0) return {};
  // Parts of a trimming rectangle outside the view stay white.
  QImage image(r.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  // Rows are copied at 4 bytes a pixel, so the view's image is taken to hold 32-bit pixels like
  // the result. Example: r starting at x = -10 over an 800-wide image copies from column 0 of the
  // view into column 10 of the result.
  const QRect inside = r.intersected(drawn.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    memcpy(image.scanLine(y - r.top()) + (inside.left() - r.left()) * 4, drawn.constScanLine(y) + inside.left() * 4,
           size_t(inside.width()) * 4);
  return image;
}

void CopyBitmapToClipboard(CNarvoView* view) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QImage image = CaptureViewImage(view);
  // A missing clipboard and an empty capture get the same message.
  if (!clipboard || image.isNull()) {
    ShowMessage(u"クリップボードが使用できません。", kMbOk | kMbIconError);
    return;
  }
  if (g_AppMode == kModePreview && g_bMonochromeCopy) image = image.convertToFormat(QImage::Format_Mono);
  clipboard->setImage(image);
  ShowStatus(u"クリップボードへビットマップを出力しました。");
}

// Walks the template once: a '%' and the next character select a value, case-insensitively, except
// that uppercase picks a variant for A, L, F and Y. Record values go in through Field, which also
// decides staysInFolder; literal text goes in through Text. A lone '%' at the end is copied as it
// is.
std::u16string ExpandImageFileName(bool* staysInFolder) {
  FormatToday();
  g_szTodayCompact = FormatTodayCompact();
  g_szNowTimeCompact = FormatNowTimeCompact();
  const RecordHeader& h = g_Record.header;
  const std::u16string& tmpl = g_szImageFileNameFormat;
  FileNameBuilder name;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != u'%' || i + 1 >= tmpl.size()) {
      name.Text(std::u16string_view(tmpl).substr(i, 1));
      continue;
    }
    const char16_t code = tmpl[++i];
    const char16_t lower = code >= u'A' && code <= u'Z' ? char16_t(code - u'A' + u'a') : code;
    switch (lower) {
      case u'n': {
        std::u16string number;
        AppendDecimal(number, g_Record.moveNumber);
        name.Text(number);
        continue;
      }
      case u'a':
      case u'l':
        // Uppercase A or L sets the first flag; only L sets the second.
        name.Field(FormatTemplateMove(g_Record.moveNumber, code == u'A' || code == u'L', code == u'L'));
        continue;
      case u'b': name.Field(h.firstPlayer); continue;
      case u'w': name.Field(h.secondPlayer); continue;
      case u'd': name.Text(g_szProgramFolder); continue;
      case u'f':
        // %F is the record path without its extension; a dot counts only after the last slash, so
        // "/x/game.kif" gives "/x/game" and "/a.b/c" stays whole.
        if (code == u'F') {
          const size_t dot = g_szRecordFilePath.rfind(u'.');
          const size_t slash = g_szRecordFilePath.rfind(u'/');
          name.Text(g_szRecordFilePath.substr(
              0, dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? dot
                                                                                              : std::u16string::npos));
        } else {
          name.Field(g_szRecordTitle);
        }
        continue;
      case u'k': {
        // %k is the record's folder without a trailing slash; a path with no slash adds nothing.
        const size_t slash = g_szRecordFilePath.rfind(u'/');
        if (slash != std::u16string::npos) name.Text(g_szRecordFilePath.substr(0, slash));
        continue;
      }
      case u'e': name.Text(FolderOf(QStandardPaths::DesktopLocation)); continue;
      case u'm': name.Text(FolderOf(QStandardPaths::DocumentsLocation)); continue;
      case u'p': name.Text(FolderOf(QStandardPaths::PicturesLocation)); continue;
      case u'y': name.Text(code == u'Y' ? g_szTodayCompact : g_szDateStem); continue;
      case u't': name.Text(g_szNowTimeCompact); continue;
      case u'i': name.Field(h.event); continue;
      case u's': name.Field(h.opening); continue;
      case u'u': name.Field(h.title); continue;
      case u'h': name.Field(h.place); continue;
      case u'r': name.Field(h.publishedIn); continue;
      case u'+': name.Text(IsInVariation(g_Record.current, g_Record) ? u"変化手順" : u"本手順"); continue;
      case u'/':
        if (i + 1 < tmpl.size()) {
          // When the character after %/ names a problem item, both characters are consumed;
          // otherwise the switch falls through and "%/" is written literally.
          if (const std::u16string* item = ProblemItemOfCode(h, tmpl[i + 1])) {
            ++i;
            name.Field(*item);
            continue;
          }
        }
        break;
      case u'*':
        // A node without a comment gives an empty field.
        name.Field(g_Record.current && g_Record.current->comment ? g_Record.current->comment : u"");
        continue;
      case u'%': name.Text(u"%"); continue;
      default:
        // Codes 1 to 5 select userItems[0] to userItems[4].
        if (lower >= u'1' && lower <= u'5') {
          name.Field(h.userItems[lower - u'1']);
          continue;
        }
        break;
    }
    // Any unknown code is kept literally, percent sign included.
    name.Text(u"%");
    name.Text(std::u16string_view(&tmpl[i], 1));
  }
  if (staysInFolder) *staysInFolder = name.StaysInFolder();
  // Never cut: a cut name is another file.
  return name.Name();
}

// Example: "board" with the type index at 4 becomes "board.gif"; "board.PNG" is kept; an
// out-of-range index falls back to png.
std::u16string WithImageExtension(const std::u16string& name) {
  if (TypeOfExt(FileExtensionLower(name)) != 0) return name;
  const int type = g_nImageTypeIndex >= 1 && g_nImageTypeIndex <= 4 ? g_nImageTypeIndex : 1;
  return name + u"." + kTypeExts[type];
}

std::string EncodeImage(const QImage& image, const std::u16string& lowerExt) {
  if (image.isNull()) return {};
  if (lowerExt == u"gif") return EncodeGif(image);
  // Any extension other than jpg, jpeg, bmp or gif is written as PNG.
  const char* format = lowerExt == u"jpg" || lowerExt == u"jpeg" ? "JPEG" : lowerExt == u"bmp" ? "BMP" : "PNG";
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) return {};
  return std::string(bytes.constData(), size_t(bytes.size()));
}

int SaveViewImage(CNarvoView* view, const std::u16string& fileName) {
  // A name without a folder goes to the documents folder, never to the
  // folder the program was started from; a folder the name asks for is made.
  std::u16string path = WithImageExtension(fileName);
  if (path.empty() || path.front() != u'/') path = FolderOrDocuments(u"") + path;
  // Keeps the trailing slash, so a plain "name.png" made absolute yields its folder.
  const std::u16string folder = path.substr(0, path.rfind(u'/') + 1);
  if (!MakeFolders(folder)) {
    ShowMessage(FormatU16(u"フォルダ(%s)が作成できません。", folder.c_str()), kMbOk | kMbIconError);
    return -1;
  }
  // The capture comes after the folders are made, so a failed folder shows no second message.
  const std::string bytes = EncodeImage(CaptureViewImage(view), FileExtensionLower(path));
  if (bytes.empty() || !WriteFileAtomically(path, bytes)) {
    ShowMessage(FormatU16(u"画像ファイル(%s)の保存に失敗しました。", path.c_str()), kMbOk | kMbIconError);
    return -1;
  }
  ShowStatus(FormatU16(u"画像ファイル(%s)を出力しました。", path.c_str()));
  return 0;
}

// Returns -1 when nothing is saved, otherwise SaveViewImage's result.
int SaveImageByTemplate(CNarvoView* view) {
  bool staysInFolder = true;
  const std::u16string name = ExpandImageFileName(&staysInFolder);
  // Fields left empty may leave no name, or only a folder or an extension.
  if (!NamesAFile(name)) {
    ShowMessage(FormatU16(u"画像ファイル名書式(%s)では、この棋譜のファイル名ができないため、保存できません。",
                          g_szImageFileNameFormat.c_str()),
                kMbOk | kMbIconError);
    return -1;
  }
  // False when a record value carried the name outside the folder the template set.
  if (!staysInFolder) {
    ShowMessage(FormatU16(u"画像ファイル名(%s)は、書式で指定したフォルダの外になるため、保存できません。", name.c_str()),
                kMbOk | kMbIconError);
    return -1;
  }
  return SaveViewImage(view, name);
}

void SaveImageAs(CNarvoView* view) {
  FileDialogRequest request;
  request.save = true;
  request.title = u"画像の保存";
  bool staysInFolder = true;
  request.fileName = ExpandImageFileName(&staysInFolder);
  // A folder the record's values led to is not offered: only the name, in
  // the dialog's own folder.
  if (!staysInFolder) request.fileName.erase(0, request.fileName.rfind(u'/') + 1);
  // Nor a name that is no file's (".png", a folder): only its folder.
  if (!NamesAFile(request.fileName)) request.fileName.erase(request.fileName.rfind(u'/') + 1);
  request.filters = {{u"PNG形式(*.png)", u"*.png"},
                     {u"JPEG形式(*.jpg)", u"*.jpg"},
                     {u"BMP形式(*.bmp)", u"*.bmp"},
                     {u"GIF形式(*.gif)", u"*.gif"}};
  // The name's own extension picks the filter; otherwise the last used type does.
  const int byName = TypeOfExt(FileExtensionLower(request.fileName));
  request.filterIndex = byName ? byName : g_nImageTypeIndex;
  const FileDialogResult result = RunFileDialog(view, request);
  // Zero means the dialog was cancelled; a negative answer carries an error code.
  if (result.answer == 0) return;
  if (result.answer < 0) {
    ShowMessage(FormatU16(u"GetSaveFileName でエラー #%ld が発生しました", result.errorCode), kMbOk | kMbIconError,
                u"警告");
    return;
  }
  // The filter index and file name read from request after the dialog are taken as the user's
  // choice.
  if (request.filterIndex >= 1 && request.filterIndex <= 4) g_nImageTypeIndex = request.filterIndex;
  std::u16string path = request.fileName;
  // A name whose extension does not match the chosen type gets that type's extension added: "a"
  // becomes "a.png", and "a.png" under the GIF filter becomes "a.png.gif".
  if (TypeOfExt(FileExtensionLower(path)) != g_nImageTypeIndex) path += std::u16string(u".") + kTypeExts[g_nImageTypeIndex];
  SaveViewImage(view, path);
}
