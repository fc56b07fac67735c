/*
 * Builds and runs the program's main window: a frame that restores and saves its placement in the
 * profile, a central board view, menus and two toolbars generated from the shared command table,
 * companion windows that follow the frame, and a print-preview bar built on first use. Each
 * command action runs its handler through BusyWait and then re-evaluates every action's enabled,
 * checked and text state; that refresh also runs whenever the event loop is about to block and
 * whenever a menu opens. Free functions compute the caption, the initial placement, trim edits and
 * drop handling from plain values or callbacks. Closing passes through closeEvent, which may
 * refuse, and then OnDestroy, which runs once and writes placements and environment files back.
 */
#include "app/main_frame.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cstring>
#include <utility>

#include "app/file_commands.h"
#include "app/narvo_app.h"
#include "view/busy_wait.h"
#include "view/companion_window.h"
#include "view/frame_place.h"
#include "app/narvo_doc.h"
#include "output/print_job.h"
#include "output/score_sheet.h"
#include "record/record.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"
#include "settings/ftp_env.h"
#include "settings/settings_sheet_qt.h"
#include "view/board_geometry.h"
#include "view/branch_wnd.h"
#include "view/comment_wnd.h"
#include "view/key_state.h"
#include "view/move_list_wnd.h"
#include "view/narvo_view.h"
#include "view/piece_images.h"

// Set by the CMainFrame constructor and cleared by its destructor; command callbacks compare
// against it to skip work for a frame that is no longer current.
CMainFrame* g_pMainFrame = nullptr;
// Nonzero while the frame is full screen; flipped by OnFullScreen after the switch.
int g_bFullScreen = 0;
// The mode in force before print preview, restored by LeavePrintPreview; a stored kModePreview is
// turned into kModeView there.
int g_nPreviewPrevMode = kModeView;

using namespace Qt::Literals::StringLiterals;

namespace {

// Converts the program's UTF-16 strings to QString for Qt calls.
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
QString Q(const char16_t* s) { return QString::fromUtf16(s); }

// Capacity of the recent-file list, kept in the profile as keys File1 to File10; the tenth entry
// gets the mnemonic 0.
constexpr int kRecentFileCount = 10;

// A one-ink glyph in the text colour of the application's palette, read when
// it is drawn, so that it follows every change of look: the style's media
// glyphs come in a fixed dark ink that vanishes on a dark bar.
class TextInkIconEngine : public QIconEngine {
 public:
  // Only the alpha of the wrapped shape survives drawing; its own colours are replaced by the ink.
  explicit TextInkIconEngine(QIcon shape) : m_shape(std::move(shape)) {}
  QIconEngine* clone() const override { return new TextInkIconEngine(m_shape); }
  // Sizes are asked of the Normal mode, since every mode is drawn from the Normal pixmap.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override {
    return m_shape.actualSize(size, QIcon::Normal, state);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State state) override {
    return m_shape.availableSizes(QIcon::Normal, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // The Normal pixmap is taken for every mode; the mode only changes the ink's alpha below.
    QPixmap pixmap = m_shape.pixmap(size, scale, QIcon::Normal, state);
    if (pixmap.isNull()) return pixmap;
    // Read at every draw, so a palette change made by ApplyApplicationLook shows on the next
    // repaint without rebuilding the icon.
    QColor ink = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    // Disabled: the same ink, faint. Some looks give disabled text the
    // enabled colour, so the palette's disabled role cannot be relied on.
    if (mode == QIcon::Disabled) ink.setAlphaF(0.4f);
    QPainter p(&pixmap);
    // SourceIn keeps the pixmap's coverage and takes the colour from the fill, so the result is
    // the ink at alpha ink × shape; a disabled shape pixel of full alpha comes out at 0.4.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(QPoint(0, 0), pixmap.size()), ink);
    return pixmap;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // Drawing at the device's pixel ratio keeps the glyph sharp on high-density screens; with no
    // device the ratio is 1.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
  }

 private:
  QIcon m_shape;
};

// A toolbar image: "sp:<name>" is one of the style's own icons, anything else
// a resource path. The media glyphs are drawn in the text colour; the others
// are pictures in colours of their own.
QIcon ToolbarIcon(const char* icon, const QStyle* style) {
  // Names the toolbar table may use; glyph selects recolouring through TextInkIconEngine, the
  // others keep the style's own colours.
  static const struct {
    const char* name;
    QStyle::StandardPixmap pixmap;
    bool glyph;
  } kStyleIcons[] = {
      {"sp:open", QStyle::SP_DialogOpenButton, false},   {"sp:save", QStyle::SP_DialogSaveButton, false},
      {"sp:first", QStyle::SP_MediaSkipBackward, true},  {"sp:rewind", QStyle::SP_MediaSeekBackward, true},
      {"sp:back", QStyle::SP_ArrowLeft, false},          {"sp:stop", QStyle::SP_MediaStop, true},
      {"sp:forward", QStyle::SP_ArrowRight, false},      {"sp:play", QStyle::SP_MediaSeekForward, true},
      {"sp:last", QStyle::SP_MediaSkipForward, true},
  };
  // Exact, case-sensitive match: "sp:stop" yields SP_MediaStop wrapped in the ink engine,
  // "sp:back" returns the style's left arrow as it is.
  for (const auto& e : kStyleIcons) {
    if (std::strcmp(icon, e.name) != 0) continue;
    QIcon shape = style->standardIcon(e.pixmap);
    return e.glyph ? QIcon(new TextInkIconEngine(shape)) : shape;
  }
  // No match, including an unknown "sp:" name, is taken as a resource or file path.
  return QIcon(QString::fromLatin1(icon));
}

// A toolbar button's text and tip: the menu text without the key shown after
// a tab, its mnemonic ("(&O)", or a lone "&") and the dots that announce a
// dialog.
QString ToolbarText(const QString& menuText) {
  // Worked example: "Open(&O)...\tCtrl+O" keeps "Open(&O)..." before the tab, loses "(&O)" to the
  // pattern, then its dots, giving "Open".
  QString text = menuText.section(u'\t', 0, 0);
  // Matches "(&" followed by one character other than ")" and a closing parenthesis.
  static const QRegularExpression mnemonic(u"\\(&[^)]\\)"_s);
  text.remove(mnemonic);
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A lone "&" is dropped; for "&&" the first is kept and the second dropped, so "A&&B" becomes
    // "A&B", and a trailing "&" goes too.
    if (text[i] == u'&' && (i + 1 >= text.size() || text[i + 1] != u'&')) continue;
    out += text[i];
  }
  // Only three ASCII dots are removed; the trim after it clears any space left before them.
  if (out.endsWith(u"..."_s)) out.chop(3);
  return out.trimmed();
}

// The button text and its tip share the same cleaned text.
void SetToolbarText(QAction* a, const QString& menuText) {
  const QString text = ToolbarText(menuText);
  a->setIconText(text);
  a->setToolTip(text);
}

}  // namespace

// ---- Caption ------------------------------------------------------------------

std::u16string BuildMainTitle(const MainTitleState& s) {
  // " *" marks unsaved changes, but never after the untitled name.
  std::u16string name = s.recordFileName;
  if (name != g_szUntitled && s.changeCount != 0) name += u" *";
  std::u16string app = g_szAppTitle;
  // A command-line environment adds the environment's name to the application part.
  if (s.cmdLineEnv) app = FormatU16(u"%s 設定：%s", g_szAppTitle, s.envName.c_str());
  switch (s.appMode) {
    case kModeView:
      // Viewing with no record title shows only the application part, without the file name.
      return s.recordTitle.empty() ? app : FormatU16(u"%s - %s", name.c_str(), app.c_str());
    case kModeGame:
    case kModeGamePiece:
      // The game suffix depends on appendMode, the flag that decides whether moves may branch.
      return FormatU16(s.appendMode ? u"%s - %s（対局中）" : u"%s - %s（対局中：分岐なし）",
                       name.c_str(), app.c_str());
    case kModePreview:
      return s.recordTitle.empty() ? FormatU16(u"%s（プレビュー）", app.c_str())
                                   : FormatU16(u"%s - %s（プレビュー）", name.c_str(), app.c_str());
    case kModeEdit:
    case kModeEditPiece:
      // While editing a position the caption carries no file name.
      return FormatU16(u"%s（局面編集中）", app.c_str());
    default:
      return app;
  }
}

// Snapshots the globals into MainTitleState and sets the caption; does nothing before the frame
// exists.
void UpdateMainTitle() {
  if (!g_pMainFrame) return;
  MainTitleState s;
  s.appMode = g_AppMode;
  s.recordFileName = g_szRecordFileName;
  s.recordTitle = g_szRecordTitle;
  s.changeCount = g_Record.changeCount;
  s.appendMode = g_Record.appendMode;
  s.cmdLineEnv = g_bCmdLineEnv != 0;
  s.envName = g_szEnvName;
  g_pMainFrame->setWindowTitle(Q(BuildMainTitle(s)));
}

// ---- Placement ------------------------------------------------------------------

std::u16string FormatPlacementRect(const QRect& r) {
  // Stored as left, top, right, bottom with right = left + width, so QRect(10, 20, 640, 480)
  // becomes "0010 0020 0650 0500" and ParsePlacementRect gives the same rectangle back.
  return FormatU16(u"%04d %04d %04d %04d", r.left(), r.top(), r.left() + r.width(),
                   r.top() + r.height());
}

// Reads four space-separated integers; fails as soon as one is missing, and ignores anything after
// the fourth.
bool ParsePlacementRect(const std::u16string& text, QRect& r) {
  int v[4];
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    while (pos < text.size() && text[pos] == u' ') ++pos;
    size_t end = 0;
    std::u16string_view rest(text.data() + pos, text.size() - pos);
    long long n = U16ToInt(rest, &end);
    if (end == 0) return false;
    v[i] = int(n);
    pos += end;
  }
  // Turns the edges back into a size: "0010 0020 0650 0500" gives a 640 × 480 rectangle at (10,
  // 20).
  r = QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
  return true;
}

QRect ComputeInitialPlacement(const PlacementInput& in) {
  // With default settings or no readable stored rectangle the default is returned untouched: no
  // instance offset and no desktop checks.
  if (in.defaultSettings || !in.stored.hasRect) return in.defaultRect;
  const QRect& rc = in.stored.rect;
  // Never larger than the desktop, whatever the profile says.
  int w = std::min(rc.width(), in.desktop.width()), h = std::min(rc.height(), in.desktop.height());
  int x, y;
  // A minimised or maximised start keeps the stored rectangle's corner; a normal start takes it
  // from the settings position.
  if (in.stored.icon || in.stored.max) {
    x = rc.left();
    y = rc.top();
  } else {
    // Qt places windows in screen coordinates, so the setting needs no
    // correction for a task bar.
    x = in.settingPos.x();
    y = in.settingPos.y();
  }
  // Command-line coordinates override either source, one axis at a time.
  if (in.cmdX) x = in.cmdXValue;
  if (in.cmdY) y = in.cmdYValue;
  // Shifts each further running copy so its windows do not cover the first one.
  x += in.instanceOffset;
  y += in.instanceOffset;
  // On a 1920 × 1080 desktop at the origin, x = 2000 becomes 5, and x = -700 with width 640 gives
  // x + w = -60 and becomes 0; a window only partly off screen is left as it is.
  if (x >= in.desktop.left() + in.desktop.width()) x = 5;
  if (y >= in.desktop.top() + in.desktop.height()) y = 5;
  if (x + w < 0) x = 0;
  if (y + h < 0) y = 0;
  return QRect(x, y, w, h);
}

// rect holds left, top, right, bottom and edge indexes it. An edit that would leave width or
// height under 10 is refused and rect stays unchanged: with {0, 0, 100, 100}, setting right to 5
// fails because 0 > 5 - 10.
bool ApplyTrimEdit(int rect[4], int edge, int value) {
  int r[4] = {rect[0], rect[1], rect[2], rect[3]};
  r[edge] = value;
  int left = r[0], top = r[1], right = r[2], bottom = r[3];
  if (left > right - 10 || right < left + 10 || top > bottom - 10 || bottom < top + 10)
    return false;
  rect[edge] = value;
  return true;
}

// ---- Dropped files ------------------------------------------------------------------

int HandleDroppedFile(const std::u16string& path,
                      const std::function<int(const std::u16string&)>& open) {
  // Only the part after the last "/" is examined; a name with no dot passes the extension check.
  size_t slash = path.rfind(u'/');
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // An unknown extension is refused with a warning sound only, before any mode check or question.
  if (name.find(u'.') != std::u16string::npos && !IsKnownFileExt(FileExtensionLower(name))) {
    Ui().PlayWarningSound();
    return -1;
  }
  // Game and preview modes refuse drops with a message rather than a sound.
  if (g_AppMode == kModeGame || g_AppMode == kModeGamePiece) {
    ShowMessage(u"対局中は、ドロップできません。", kMbOk | kMbIconWarning);
    return -1;
  }
  if (g_AppMode == kModePreview) {
    ShowMessage(u"プレビュー中は、ドロップできません。", kMbOk | kMbIconWarning);
    return -1;
  }
  // With unsaved changes the user is asked; only a cancel stops the open, any other answer goes on
  // to open.
  if (g_Record.changeCount != 0) {
    Ui().PlayWarningSound();
    if (AskSaveRecord(g_pView) == kIdCancel) return -1;
  }
  // The loader's result is passed back: 0 means opened, and the refusals above return -1.
  int result = open(path);
  if (result == 0)
    ShowStatus(FormatU16(u"%s がドロップされました。", path.c_str()));
  else
    Ui().PlayWarningSound();  // the loader has shown what went wrong
  return result;
}

// ---- Visual styles ------------------------------------------------------------------

namespace {

// Maps a look command to a palette. tinted derives all roles from a button and a window colour and
// sets the selection colours; the black look sets light text explicitly; any id not listed, such
// as the Win2000 or Vs2005 looks, takes the style's standard palette.
QPalette LookPalette(int id, QStyle* style) {
  auto tinted = [](QColor window, QColor button, QColor highlight) {
    // This constructor derives the remaining roles, text and shadows included, from the two
    // colours.
    QPalette p(button, window);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
  };
  switch (id) {
    case kCmdLookOfficeXp: return tinted(QColor(0xF0, 0xF0, 0xF0), QColor(0xE6, 0xE6, 0xEA), QColor(0x31, 0x6A, 0xC5));
    case kCmdLookWinXp: return tinted(QColor(0xEC, 0xE9, 0xD8), QColor(0xEC, 0xE9, 0xD8), QColor(0x31, 0x6A, 0xC5));
    case kCmdLookOffice2003: return tinted(QColor(0xDB, 0xE6, 0xF4), QColor(0xC4, 0xD8, 0xF0), QColor(0x31, 0x6A, 0xC5));
    case kCmdLookOffice2007Blue: return tinted(QColor(0xD5, 0xE3, 0xF5), QColor(0xC1, 0xD6, 0xF0), QColor(0xF8, 0xB8, 0x4E));
    case kCmdLookOffice2007Black: {
      QPalette p(QColor(0x45, 0x45, 0x45), QColor(0x35, 0x35, 0x35));
      p.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
      p.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
      p.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
      p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
      p.setColor(QPalette::Highlight, QColor(0xF8, 0xB8, 0x4E));
      p.setColor(QPalette::HighlightedText, Qt::black);
      return p;
    }
    case kCmdLookOffice2007Silver: return tinted(QColor(0xE3, 0xE6, 0xEB), QColor(0xD6, 0xDA, 0xE1), QColor(0xF8, 0xB8, 0x4E));
    case kCmdLookOffice2007Aqua: return tinted(QColor(0xD4, 0xEB, 0xEC), QColor(0xC0, 0xDF, 0xE2), QColor(0xF8, 0xB8, 0x4E));
    default: return style->standardPalette();
  }
}

void ApplyApplicationLook(int id) {
  // Only the Win2000 look uses the "Windows" style; every other look uses "Fusion". If the style
  // cannot be created neither style nor palette changes.
  QStyle* style = QStyleFactory::create(id == kCmdLookWin2000 ? u"Windows"_s : u"Fusion"_s);
  if (!style) return;
  QPalette palette = LookPalette(id, style);
  QApplication::setStyle(style);
  QApplication::setPalette(palette);
}

}  // namespace

// ---- CPersistentFrame ---------------------------------------------------------------

CPersistentFrame::CPersistentFrame(QWidget* parent) : QMainWindow(parent) {}

// Used when there is no stored rectangle or default settings are asked for.
QRect CPersistentFrame::DefaultPlacement() const { return QRect(5, 5, 640, 480); }

// Only the first call restores the stored placement; later calls just bring the existing window to
// the front.
void CPersistentFrame::ActivateFrame() {
  if (!m_bFirstActivation) {
    show();
    raise();
    activateWindow();
    OnShown();
    return;
  }
  m_bFirstActivation = false;
  auto profile = OpenProfile();
  profile->beginGroup(u"Window size"_s);
  PlacementInput in;
  in.stored.icon = profile->value(u"icon"_s, 0).toInt() != 0;
  in.stored.max = profile->value(u"max"_s, 0).toInt() != 0;
  in.stored.hasRect =
      ParsePlacementRect(profile->value(u"Rect"_s).toString().toStdU16String(), in.stored.rect);
  // The toolbar and dock arrangement written by SavePlacement.
  QByteArray barState = profile->value(u"Bars"_s).toByteArray();
  profile->endGroup();
  in.defaultSettings = g_bDefaultSettings != 0;
  in.defaultRect = DefaultPlacement();
  in.settingPos = QPoint(g_rcMainWindow.x, g_rcMainWindow.y);
  in.cmdX = g_bCmdLineX;
  in.cmdY = g_bCmdLineY;
  in.cmdXValue = g_rcMainWindow.x;
  in.cmdYValue = g_rcMainWindow.y;
  in.instanceOffset = InstanceOffset();
  QScreen* screen = QGuiApplication::primaryScreen();
  // The virtual geometry spans every screen, so a window on a second monitor is not pulled back;
  // 1024 × 768 stands in when no primary screen exists.
  in.desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
  QRect r = ComputeInitialPlacement(in);

  // The bars are put back before the window is sized and shown.
  if (!barState.isEmpty()) restoreState(barState);
  if (in.stored.icon || in.stored.max) {
    setGeometry(r);  // the stored normal placement, frame excluded
  } else {
    resize(r.size());
    PlaceFrameAt(this, r.topLeft());  // the frame's place, as "ウィンドウ" holds it
  }
  if (in.stored.icon) {
    // A minimised start is shown without taking focus; the attribute is cleared afterwards so
    // later shows activate normally.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Minimised together with maximised makes the window maximise when it is restored from the
    // task bar.
    setWindowState(in.stored.max ? (Qt::WindowMinimized | Qt::WindowMaximized)
                                 : Qt::WindowMinimized);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
  } else if (in.stored.max) {
    showMaximized();
  } else {
    show();
  }
  // Both paths end here, so the subclass's follow-up runs after the first show as well as after
  // later ones.
  OnShown();
}

// A window minimised from a maximised state is saved as icon with max set, so the next start
// restores it maximised.
void CPersistentFrame::SavePlacement() {
  Qt::WindowStates st = windowState();
  bool icon = false, max = false;
  if (st & Qt::WindowMinimized) {
    icon = true;
    max = (st & Qt::WindowMaximized) != 0;  // restores to maximised
  } else if (st & Qt::WindowMaximized) {
    max = true;
  }
  // A full-screen window is stored as a normal one.
  QRect normal = (st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
                     ? normalGeometry()
                     : geometry();
  // normalGeometry can be invalid for a window never shown in the normal state; the current
  // geometry is used then.
  if (!normal.isValid()) normal = geometry();
  // The window's own geometry (without the frame), as setGeometry takes it
  // back for a maximised or minimised start; a normal start takes its place
  // from the setting "ウィンドウ" instead.
  auto profile = OpenProfile();
  profile->beginGroup(u"Window size"_s);
  profile->setValue(u"Rect"_s, Q(FormatPlacementRect(normal)));
  profile->setValue(u"icon"_s, icon ? 1 : 0);
  profile->setValue(u"max"_s, max ? 1 : 0);
  // Read back by restoreState in ActivateFrame.
  profile->setValue(u"Bars"_s, saveState());
  profile->endGroup();
}

// ---- CMainFrame ---------------------------------------------------------------------

namespace {

// Qt closes the windows at a quit in no set order and stops at the first
// that stays open: a companion window always does (its close only hides it),
// and the record would be left unasked. The main window is asked first, and
// kept open, it refuses the quit.
class QuitAsker : public QObject {
public:
  // Owned by the frame, so the filter is deleted with it.
  explicit QuitAsker(CMainFrame* frame) : QObject(frame), m_pFrame(frame) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // close() runs closeEvent, so a refused save or a pending wait keeps the Quit event from
    // reaching the application.
    if (watched != qApp || e->type() != QEvent::Quit || !m_pFrame->isVisible() || m_pFrame->close()) return false;
    e->ignore();
    return true;
  }

private:
  CMainFrame* m_pFrame;
};

}  // namespace

// Order matters: the look is applied before the menus and bars are built, the view is the central
// widget before the status pane is added, and each companion window is created before it is
// registered.
CMainFrame::CMainFrame() {
  g_pMainFrame = this;
  setWindowIcon(QIcon(u":/icons/narvo.png"_s));
  if (TheApp()) {
    auto profile = OpenProfile();
    int look = profile->value(u"ApplicationLook"_s, int(kCmdLookVs2005)).toInt();
    // An out-of-range value in the profile falls back to the Vs2005 look.
    TheApp()->m_nAppLook = (look >= kCmdLookFirst && look <= kCmdLookLast) ? look : kCmdLookVs2005;
  }
  // OnCreate
  if (TheApp()) OnApplicationLook(TheApp()->m_nAppLook);
  m_pView = new CNarvoView(this);
  setCentralWidget(m_pView);
  BuildMenusAndBars();
  m_pStatusPane = new QLabel(this);
  m_pStatusPane->setObjectName(u"MessagePane"_s);
  statusBar()->addWidget(m_pStatusPane, 1);
  UpdateMainTitle();
  // Each companion is registered with its placement record, which OnDestroy fills back when the
  // frame closes.
  CreateDovuWnd(this);
  AddCompanionWindow(g_pMoveListWnd, &g_rcMoveListWnd);
  CreateBranchWindow(this);
  AddCompanionWindow(g_pBranchWnd, &g_rcBranchWnd);
  CreateCommentWindow(this);
  AddCompanionWindow(g_pCommentWnd, &g_rcCommentWnd);

  // The window system's quit (the session ending) is this window's to answer first.
  qApp->installEventFilter(new QuitAsker(this));

  // Menus and bars follow the program state whenever the event loop falls idle.
  if (auto* d = QAbstractEventDispatcher::instance())
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (isVisible()) UpdateCommandUi();
    });
}

// The main window is drawn first and the companion windows follow it, so the
// start shows the board without waiting for them; a frame that cannot paint
// (a minimised start) has them after a moment.
void CMainFrame::OnShown() {
  // Once the view has painted, each later show displays the companions at once; while a wait is
  // set up, further calls add nothing.
  if (m_bFramePainted) {
    ShowCompanions();
    return;
  }
  if (m_bCompanionsWaiting) return;
  m_bCompanionsWaiting = true;
  if (m_pView) m_pView->installEventFilter(this);
  constexpr int kLongestWaitMs = 500;
  // A fallback in case no paint ever arrives, as for a minimised start.
  QTimer::singleShot(kLongestWaitMs, this, &CMainFrame::ShowCompanions);
}

// On the view's first paint the filter removes itself and the companions are shown from a zero
// timer, after this paint has finished.
bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_pView && e->type() == QEvent::Paint && !m_bFramePainted) {
    m_bFramePainted = true;
    m_pView->removeEventFilter(this);
    QTimer::singleShot(0, this, &CMainFrame::ShowCompanions);
  }
  return CPersistentFrame::eventFilter(watched, e);
}

// Also sets the painted flag, so a start that took the timer path later shows companions directly;
// only CompanionWindow instances are shown.
void CMainFrame::ShowCompanions() {
  m_bFramePainted = true;
  m_bCompanionsWaiting = false;
  for (const Companion& c : m_companions)
    if (auto* w = dynamic_cast<CompanionWindow*>(c.window)) w->ShowWithOwner();
}

// OnDestroy guards itself, so calling it here after closeEvent already did does nothing more.
CMainFrame::~CMainFrame() {
  OnDestroy();
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

// Worked example: cell height 40, pad 4, dialog unit 16 and menu 22 give a height of 16 + 360 + 8
// + 22 + 106 = 512.
QRect CMainFrame::DefaultPlacement() const {
  CellSize cell = CurrentCellSize();
  int width = CalcBoardWindowWidth(cell, g_dDpiScaleX);
  int dialogUnit = fontMetrics().height();
  int menu = menuBar()->sizeHint().height();
  // Bottom edge at dialog unit + 9 cells + menu + 111 below a top of 5, and
  // the board's growth for its coordinates; the caption lies outside the
  // window's geometry here.
  return QRect(5, 5, width, dialogUnit + 9 * cell.h + 2 * cell.pad + menu + 111 - 5);
}

// Only the size follows the board; the position stays, and a maximised or full-screen window is
// left alone.
void CMainFrame::FitToBoard() {
  if (isMaximized() || isFullScreen()) return;
  resize(DefaultPlacement().size());
}

// Menus are found by their full slash-separated path; a new "A/B" first makes or finds "A" on the
// menu bar, then adds "B" under it. Each new menu refreshes the command state before it opens.
QMenu* CMainFrame::MenuForPath(const std::u16string& path) {
  QString full = Q(path);
  for (auto& [p, m] : m_menus)
    if (p == full) return m;
  QMenu* menu;
  int slash = full.lastIndexOf(u'/');
  if (slash < 0) {
    menu = menuBar()->addMenu(full);
  } else {
    QMenu* parent = MenuForPath(full.left(slash).toStdU16String());
    menu = parent->addMenu(full.mid(slash + 1));
  }
  connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
  m_menus.emplace_back(full, menu);
  return menu;
}

// Walks the command table in order: id 0 adds a separator, submenu-list entries become submenus,
// and every other entry becomes an action carrying its id, with shortcut, check state, radio group
// and toolbar placement taken from the entry.
void CMainFrame::BuildMenusAndBars() {
  m_pToolbar = new QToolBar(u"標準"_s, this);
  m_pToolbar->setObjectName(u"StandardToolbar"_s);
  addToolBar(Qt::TopToolBarArea, m_pToolbar);
  m_pReplayBar = new QToolBar(u"再現"_s, this);
  m_pReplayBar->setObjectName(u"ReplayToolbar"_s);
  addToolBar(Qt::TopToolBarArea, m_pReplayBar);

  for (size_t i = 0; i < g_nCommandTableSize; ++i) {
    const CommandEntry& e = g_CommandTable[i];
    QMenu* menu = e.menuPath ? MenuForPath(e.menuPath) : nullptr;
    if (e.id == 0) {
      if (menu) menu->addSeparator();
      continue;
    }
    if (e.flags & kCmdSubmenuList) {
      // An entry with no menu path gets a free-standing menu owned by the frame.
      QMenu* sub = menu ? menu->addMenu(Q(e.text)) : new QMenu(Q(e.text), this);
      if (e.id == kCmdRecentFiles)
        connect(sub, &QMenu::aboutToShow, this, [this, sub] { FillRecentFilesMenu(sub); });
      m_actions.emplace_back(e.id, sub->menuAction());
      continue;
    }
    auto* a = new QAction(Q(e.text), this);
    SetToolbarText(a, a->text());
    a->setData(e.id);
    if (e.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
    if (e.flags & (kCmdCheckable | kCmdRadio)) a->setCheckable(true);
    // Radio entries are grouped by menu path, one exclusive group per menu; a radio entry without
    // a menu is checkable but ungrouped.
    if ((e.flags & kCmdRadio) && menu) {
      QString key = Q(e.menuPath);
      QActionGroup* group = nullptr;
      for (auto& [k, g] : m_radioGroups)
        if (k == key) group = g;
      if (!group) {
        group = new QActionGroup(this);
        group->setExclusive(true);
        m_radioGroups.emplace_back(key, group);
      }
      group->addAction(a);
    }
    CommandHandler handler = e.handler;
    int id = e.id;
    // The QPointer check stops the handler if the frame was deleted while held, and the
    // g_pMainFrame check stops it if another frame has replaced it; the refresh runs only if this
    // frame is still current after the handler.
    connect(a, &QAction::triggered, this, [this, handler, id] {
      // Not beneath a command that waits: after it.
      BusyWait::RunOrHold([self = QPointer<CMainFrame>(this), handler, id] {
        if (!self || g_pMainFrame != self) return;
        if (handler) handler(id);
        if (g_pMainFrame == self) self->UpdateCommandUi();
      });
    });
    if (menu) menu->addAction(a);
    // Accelerators stay alive while the menu bar is hidden (full screen).
    if (e.shortcut) addAction(a);
    QToolBar* bar = e.toolbar == kBarStandard ? m_pToolbar
                    : e.toolbar == kBarReplay ? m_pReplayBar
                                              : nullptr;
    if (bar) {
      if (e.flags & kCmdToolbarGap) bar->addSeparator();
      // Icons are given only to actions placed on a toolbar.
      if (e.icon) a->setIcon(ToolbarIcon(e.icon, style()));
      bar->addAction(a);
    }
    // Recorded by id for ActionFor and UpdateCommandUi; with duplicate ids ActionFor returns the
    // first.
    m_actions.emplace_back(e.id, a);
  }
}

QAction* CMainFrame::ActionFor(int id) const {
  for (auto& [i, a] : m_actions)
    if (i == id) return a;
  return nullptr;
}

// isHidden reflects only an explicit hide, so the result stays right while the frame itself is not
// visible, unlike isVisible.
void CMainFrame::CaptureBarState(CommandState& s) const {
  s.toolbarShown = m_pToolbar && !m_pToolbar->isHidden();
  s.replayBarShown = m_pReplayBar && !m_pReplayBar->isHidden();
  s.statusBarShown = !statusBar()->isHidden();
}

// Each recorded action is re-evaluated against one state snapshot; only values that differ are
// written, which keeps the frequent idle refresh cheap. A checked value below zero leaves the
// check alone, and an empty text means the table's text.
void CMainFrame::UpdateCommandUi() {
  CommandState state = CaptureCommandState();
  for (auto& [id, a] : m_actions) {
    const CommandEntry* e = FindCommand(id);
    if (!e) continue;
    CommandUi ui = EvaluateCommand(*e, state);
    if (a->isEnabled() != ui.enabled) a->setEnabled(ui.enabled);
    if (ui.checked >= 0 && a->isCheckable() && a->isChecked() != (ui.checked != 0))
      a->setChecked(ui.checked != 0);
    QString text = Q(ui.text.empty() ? std::u16string(e->text) : ui.text);
    if (a->text() != text) {
      a->setText(text);
      SetToolbarText(a, text);
    }
  }
}

// Rebuilt each time the submenu opens; an empty list shows one disabled entry.
void CMainFrame::FillRecentFilesMenu(QMenu* menu) {
  menu->clear();
  std::vector<std::u16string> files = RecentFiles();
  if (files.empty()) {
    menu->addAction(u"最近使ったファイル"_s)->setEnabled(false);
    return;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    // Entries one to nine get mnemonics 1 to 9; the tenth (i = 9) is labelled "&0".
    QString label = QStringLiteral("&%1 %2").arg(i + 1 == 10 ? 0 : int(i + 1)).arg(Q(files[i]));
    std::u16string path = files[i];
    menu->addAction(label, this, [path] {
      // If the user cancels saving, nothing happens; if the open fails, the path is removed and
      // the list rewritten.
      if (!g_pDocument || !g_pDocument->SaveModified()) return;
      if (!g_pDocument->OnOpenDocument(path)) {
        // A file that is gone leaves the list, as the framework does.
        auto profile = OpenProfile();
        std::vector<std::u16string> list = RecentFiles();
        std::erase(list, path);
        profile->beginGroup(u"Recent File List"_s);
        // An empty key removes every key in the current group, so no stale FileN entry survives
        // the renumbering.
        profile->remove(QString());
        for (size_t k = 0; k < list.size(); ++k)
          profile->setValue(QStringLiteral("File%1").arg(k + 1), Q(list[k]));
        profile->endGroup();
      }
    });
  }
}

// Moves the path to the front and drops older copies: [a, b, c] with b added becomes [b, a, c];
// beyond ten entries the oldest are cut.
void CMainFrame::AddRecentFile(const std::u16string& path) {
  std::vector<std::u16string> list = RecentFiles();
  std::erase(list, path);
  list.insert(list.begin(), path);
  if (list.size() > size_t(kRecentFileCount)) list.resize(kRecentFileCount);
  auto profile = OpenProfile();
  profile->beginGroup(u"Recent File List"_s);
  profile->remove(QString());
  for (size_t k = 0; k < list.size(); ++k)
    profile->setValue(QStringLiteral("File%1").arg(k + 1), Q(list[k]));
  profile->endGroup();
}

// Empty keys are skipped, so gaps in the profile close up in the returned list.
std::vector<std::u16string> CMainFrame::RecentFiles() {
  std::vector<std::u16string> list;
  auto profile = OpenProfile();
  profile->beginGroup(u"Recent File List"_s);
  for (int k = 1; k <= kRecentFileCount; ++k) {
    QString v = profile->value(QStringLiteral("File%1").arg(k)).toString();
    if (!v.isEmpty()) list.push_back(v.toStdU16String());
  }
  profile->endGroup();
  return list;
}

// Both status accessors tolerate a missing pane.
void CMainFrame::SetStatusText(const QString& text) {
  if (m_pStatusPane) m_pStatusPane->setText(text);
}

QString CMainFrame::StatusText() const { return m_pStatusPane ? m_pStatusPane->text() : QString(); }

// ---- Print preview ----------------------------------------------------------------------

void CMainFrame::BuildPreviewBar() {
  // A fixed, undockable bar at the top, hidden until the first preview.
  m_pPreviewBar = new QDockWidget(u"印刷"_s, this);
  m_pPreviewBar->setObjectName(u"PreviewBar"_s);
  m_pPreviewBar->setFeatures(QDockWidget::NoDockWidgetFeatures);
  m_pPreviewBar->setAllowedAreas(Qt::TopDockWidgetArea);
  auto* pane = new QWidget(m_pPreviewBar);
  auto* row = new QHBoxLayout(pane);
  row->setContentsMargins(4, 2, 4, 2);
  auto* print = new QPushButton(u"印刷(&P)..."_s, pane);
  auto* setup = new QPushButton(u"設定(&S)..."_s, pane);
  auto* close = new QPushButton(u"閉じる(&C)"_s, pane);
  setup->setToolTip(u"印刷設定"_s);
  close->setToolTip(u"プレビュー終了"_s);
  row->addWidget(print);
  row->addWidget(setup);
  row->addWidget(close);
  m_pTrimCheck = new QCheckBox(u"トリミング"_s, pane);
  row->addSpacing(12);
  row->addWidget(m_pTrimCheck);
  // In the order of g_rcImageTrim: left, top, right, bottom; shown 左 右 上 下.
  const char16_t* labels[4] = {u"左", u"上", u"右", u"下"};
  // The boxes are indexed by rectangle edge, not by place in the row: the second box shown is k =
  // 2, the right edge, labelled with labels[2].
  const int shownOrder[4] = {0, 2, 1, 3};
  for (int k : shownOrder) {
    row->addWidget(new QLabel(Q(labels[k]), pane));
    m_pTrimEdit[k] = new QSpinBox(pane);
    m_pTrimEdit[k]->setRange(0, 500);
    // A number is checked once typed whole (Enter, leaving the box, or an
    // arrow), not at each keystroke, when "4" of "445" would break the rule.
    m_pTrimEdit[k]->setKeyboardTracking(false);
    row->addWidget(m_pTrimEdit[k]);
    // During building m_bPreviewBarReady is still false, so value changes from setRange and the
    // first refresh are ignored.
    connect(m_pTrimEdit[k], &QSpinBox::valueChanged, this, [this, k](int v) { OnTrimEdit(k, v); });
  }
  row->addStretch(1);
  m_pPreviewBar->setWidget(pane);
  addDockWidget(Qt::TopDockWidgetArea, m_pPreviewBar);
  m_pPreviewBar->hide();

  connect(close, &QPushButton::clicked, this, &CMainFrame::LeavePrintPreview);
  connect(print, &QPushButton::clicked, this, [] {
    // Printing is ignored while a replay runs; the view repaints afterwards.
    if (!g_bReplayRunning) {
      PrintRecordOrPosition(g_pView, true);
      if (g_pView) g_pView->update();
    }
  });
  connect(setup, &QPushButton::clicked, this, [] {
    g_nSettingsPage = 6;
    DoSettingsSheet(g_pView);
  });
  connect(m_pTrimCheck, &QCheckBox::toggled, this, &CMainFrame::OnTrimToggled);
  // The bar starts with the current trim values before edits are accepted.
  RefreshPreviewBar();
  m_bPreviewBarReady = true;
}

QDockWidget* CMainFrame::PreviewBar() {
  // Made at the first preview: the start has no need of it.
  if (!m_pPreviewBar) BuildPreviewBar();
  return m_pPreviewBar;
}

// The updating flag keeps the programmatic setChecked and setValue calls from writing back through
// the handlers.
void CMainFrame::RefreshPreviewBar() {
  if (!m_pPreviewBar) return;  // made with the values of the time
  m_bUpdatingPreviewBar = true;
  m_pTrimCheck->setChecked(g_bImageTrim != 0);
  for (int k = 0; k < 4; ++k) m_pTrimEdit[k]->setValue(g_rcImageTrim[k]);
  m_bUpdatingPreviewBar = false;
}

// Stores the flag, reports the trimmed size when switched on, and repaints.
void CMainFrame::OnTrimToggled(bool on) {
  if (m_bUpdatingPreviewBar) return;
  g_bImageTrim = on ? 1 : 0;
  if (on)
    ShowStatus(FormatU16(u"トリミング　幅=%d 高さ=%d", g_rcImageTrim[2] - g_rcImageTrim[0],
                         g_rcImageTrim[3] - g_rcImageTrim[1]));
  update();
  if (m_pView) m_pView->update();
}

// A refused edit puts the old value back under the updating flag, so no second call follows: with
// left 100 and right 150, typing 105 for the right edge is refused and the box shows 150 again.
void CMainFrame::OnTrimEdit(int edge, int value) {
  if (!m_bPreviewBarReady || m_bUpdatingPreviewBar) return;
  if (!ApplyTrimEdit(g_rcImageTrim, edge, value)) {
    m_bUpdatingPreviewBar = true;
    m_pTrimEdit[edge]->setValue(g_rcImageTrim[edge]);
    m_bUpdatingPreviewBar = false;
    return;
  }
  if (m_pView) m_pView->update();
  ShowStatus(FormatU16(u"トリミング　幅=%d 高さ=%d", g_rcImageTrim[2] - g_rcImageTrim[0],
                       g_rcImageTrim[3] - g_rcImageTrim[1]));
}

// Bar visibility and the move list flag are saved only when coming from another mode; entering
// again from preview keeps them.
void CMainFrame::EnterPrintPreview() {
  if (g_AppMode != kModePreview) {
    m_bWasToolbarShown = !m_pToolbar->isHidden();
    m_bWasReplayBarShown = !m_pReplayBar->isHidden();
    m_pToolbar->hide();
    m_pReplayBar->hide();
    RefreshPreviewBar();
    PreviewBar()->show();
    m_bWasMoveListShown = g_bShowMoveListWnd != 0;
  }
  // A repeated entry stores kModePreview here, which LeavePrintPreview turns into kModeView.
  g_nPreviewPrevMode = g_AppMode;
  g_AppMode = kModePreview;
  UpdateMainTitle();
  ShowDovuWnd(false);
  // Hidden for the preview; shown again on leaving if it was shown on entry.
  g_bShowMoveListWnd = 0;
  if (m_pView) m_pView->UpdatePreviewScrollBars();
  if (m_pView) m_pView->update();
}

void CMainFrame::LeavePrintPreview() {
  if (g_AppMode != kModePreview) return;
  // The mode goes back first: the bars' changes resize the view at once, and
  // it is then the board that is drawn, not the page once more.
  g_AppMode = g_nPreviewPrevMode == kModePreview ? kModeView : g_nPreviewPrevMode;
  if (m_pPreviewBar) m_pPreviewBar->hide();
  if (m_bWasToolbarShown) m_pToolbar->show();
  if (m_bWasReplayBarShown) m_pReplayBar->show();
  if (m_pView) {
    m_pView->UpdatePreviewScrollBars();
    m_pView->unsetCursor();  // the trim cursor goes with the page
  }
  UpdateMainTitle();
  // The window is reset and fitted to the desktop before it is shown again.
  if (m_bWasMoveListShown) {
    ResetDovuWndScroll();
    FitDovuWndToDesktop();
    ShowDovuWnd(true);
    g_bShowMoveListWnd = 1;
  }
  if (m_pView) m_pView->update();
}

// ---- Other commands ----------------------------------------------------------------------

void CMainFrame::OnApplicationLook(int id) {
  // The wait cursor covers the style switch; the profile value is what the constructor reads at
  // the next start.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (TheApp()) TheApp()->m_nAppLook = id;
  ApplyApplicationLook(id);
  OpenProfile()->setValue(u"ApplicationLook"_s, id);
  update();
  QApplication::restoreOverrideCursor();
}

// The full-screen bar is made once and holds only the full-screen command, the way out while the
// menu bar is hidden; the maximised state is remembered for the return.
void CMainFrame::OnFullScreen() {
  if (!g_bFullScreen) {
    if (!m_pFullScreenBar) {
      m_pFullScreenBar = new QToolBar(u"全画面表示"_s, this);
      m_pFullScreenBar->setObjectName(u"FullScreenBar"_s);
      m_pFullScreenBar->addAction(ActionFor(kCmdFullScreen));
      addToolBar(Qt::TopToolBarArea, m_pFullScreenBar);
    }
    m_bWasMaximized = isMaximized();
    menuBar()->hide();
    m_pFullScreenBar->show();
    showFullScreen();
  } else {
    menuBar()->show();
    if (m_pFullScreenBar) m_pFullScreenBar->hide();
    if (m_bWasMaximized)
      showMaximized();
    else
      showNormal();
  }
  g_bFullScreen = !g_bFullScreen;
  // The companion windows come back inside the desktop.
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect desk = screen->availableVirtualGeometry();
    for (const Companion& c : m_companions) {
      QRect r = c.window->frameGeometry();
      // Clamped so each window fits the available desktop; one wider than the desktop is pinned to
      // the left edge. With right() = 1919 and width 400, x = 1800 becomes 1519.
      int x = std::clamp(r.x(), desk.left(), std::max(desk.left(), desk.right() - r.width()));
      int y = std::clamp(r.y(), desk.top(), std::max(desk.top(), desk.bottom() - r.height()));
      c.window->move(x, y);
    }
  }
}

// Any id other than the two toolbars toggles the status bar.
void CMainFrame::ToggleBar(int id) {
  QWidget* bar = id == kCmdViewToolbar     ? static_cast<QWidget*>(m_pToolbar)
                 : id == kCmdViewReplayBar ? static_cast<QWidget*>(m_pReplayBar)
                                           : static_cast<QWidget*>(statusBar());
  bar->setVisible(bar->isHidden());
}

// The placement may be null; OnDestroy then stores nothing for that window but still deletes it.
void CMainFrame::AddCompanionWindow(QWidget* window, WindowPlacement* placement) {
  m_companions.push_back({window, placement});
}

// ---- Events ------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* e) {
  // Order of refusal: a pending wait holds the close, preview only leaves preview, and a cancelled
  // save refuses; otherwise OnDestroy saves everything before the close is accepted.
  if (BusyWait::HoldClose(this)) {
    // Asked once the command waiting has returned.
    e->ignore();
    return;
  }
  if (g_AppMode == kModePreview) {
    LeavePrintPreview();
    e->ignore();
    return;
  }
  if (g_pDocument && !g_pDocument->SaveModified()) {
    BusyWait::CloseRefused();
    e->ignore();
    return;
  }
  BusyWait::WindowClosed();
  OnDestroy();
  e->accept();
}

// The last position is tracked from the start, so the first move after start-up does not carry a
// large delta; holding Shift moves the frame alone. A move from (100, 100) to (130, 90) moves each
// companion by (30, -10).
void CMainFrame::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  QPoint now = pos();
  QPoint delta = now - m_ptLastPos;
  m_ptLastPos = now;
  if (!g_bStartupDone) return;
  if (IsShiftHeld()) return;
  for (const Companion& c : m_companions) c.window->move(c.window->pos() + delta);
}

// Any drag with URLs is accepted here; filtering happens once the drop is handled.
void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  e->acceptProposedAction();
  // Only the first URL is used, and only if it is a local file.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  // Handled once the drop has finished, so that questions and messages do
  // not hold up the program the file came from. A drop reaches the window
  // during a wait too (it is no input to hold back): it takes its place
  // among what is held now, so a close given after it comes after it.
  std::u16string path = urls.front().toLocalFile().toStdU16String();
  BusyWait::HoldDrop([path] {
    // The view may be gone by the time the held drop runs.
    if (!g_pView) return;
    HandleDroppedFile(path, [](const std::u16string& p) { return OpenRecordFile(g_pView, p); });
  });
}

// Runs once, from closeEvent or the destructor. The frame's outer geometry goes into
// g_rcMainWindow and each registered companion's into its placement record; companion windows are
// then deleted and the list cleared, so later moves and full-screen switches touch none.
void CMainFrame::OnDestroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  SavePlacement();
  QRect fr = frameGeometry();
  g_rcMainWindow.x = fr.x();
  g_rcMainWindow.y = fr.y();
  g_rcMainWindow.width = fr.width();
  g_rcMainWindow.height = fr.height();
  // A hidden companion window moved with the frame has had no move event.
  for (const Companion& c : m_companions) {
    if (!c.placement) continue;
    c.placement->x = c.window->pos().x();
    c.placement->y = c.window->pos().y();
    c.placement->width = c.window->width();
    c.placement->height = c.window->height();
  }
  // The file keeps the first copy's places.
  int off = InstanceOffset();
  if (off) {
    g_rcMainWindow.x -= off;
    g_rcMainWindow.y -= off;
    for (const Companion& c : m_companions) {
      if (!c.placement) continue;
      c.placement->x -= off;
      c.placement->y -= off;
    }
  }
  // Only the main window's stored corner is kept out of negative values.
  if (g_rcMainWindow.x < 0) g_rcMainWindow.x = 0;
  if (g_rcMainWindow.y < 0) g_rcMainWindow.y = 0;
  // The environment files are written unless the application refused the environment.
  if (!TheApp() || !TheApp()->m_bEnvRefused) {
    WriteEnvAtExit();
    if (WriteFtpEnv() != 0)
      ShowMessage(FormatU16(u"環境ファイル(%s)を保存できませんでした。", FtpEnvPath().c_str()),
                  kMbOk | kMbIconError);
  }
  for (const Companion& c : m_companions) c.window->deleteLater();
  m_companions.clear();
}
