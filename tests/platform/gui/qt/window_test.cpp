// The Qt window as it first appears: frame, every control's class, place,
// text, font and colours, the logo, hidden selection, and the number field's
// caption (../window_test.cpp has what both systems share).
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "WindowTest.h"

using namespace vantrel;

namespace {

struct ControlCase {
  ControlId id;
  const char* name;
  const char* className;
  QRect geometry;
  const char* text;  // UTF-8; null: checked on its own
  int fontPixels;    // 0: the default font
};

const ControlCase kControls[] = {
    {kContactLabel, "透明标签1", "QLabel", {585, 96, 258, 24}, nullptr, 12},
    {kLogoPicture, "图片框4", "QLabel", {19, 26, 80, 80}, "", 0},
    {kNumberCaption, "透明标签12", "QLabel", {112, 28, 73, 32}, "快递单号:", 16},
    {kCompanyCaption, "透明标签13", "QLabel", {110, 67, 74, 32}, "快递公司:", 16},
    {kStatusLine, "透明标签14", "QLabel", {209, 71, 343, 23}, "等待查询...", 16},
    {kNumberBox, "编辑框3", "QLineEdit", {199, 31, 344, 26}, "", 12},
    {kQueryButton, "按钮_查询1", "QPushButton", {576, 31, 64, 26}, "查询", 0},
    {kLogBox, "编辑框_日志1", "QPlainTextEdit", {0, 120, 752, 300}, "", 12},
    {kScratchBox, "编辑框4", "QLineEdit", {656, 176, 32, 8}, "", 0},
};

// The window's size is pinned: size, minimum and maximum are all 752 by 420, so it cannot be
// resized. Its flags keep minimise and close, and leave out maximise and stay-on-top.
TEST(Window, FrameIsFixedWithMinimiseButNoMaximise) {
  auto window = MakeQueryWindow({});
  EXPECT_EQ(window->windowTitle(), "Vantrel");
  EXPECT_EQ(window->size(), QSize(752, 420));
  EXPECT_EQ(window->minimumSize(), QSize(752, 420));
  EXPECT_EQ(window->maximumSize(), QSize(752, 420));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
}

// ASSERT_NE ends the whole test at the first missing control. The other checks only record a
// failure and go on to the next row.
TEST(Window, EveryControlHasItsPlaceTextAndFont) {
  auto window = MakeQueryWindow({});
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    QWidget* control = window->Control(c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->objectName(), QString::fromUtf8(c.name));
    EXPECT_STREQ(control->metaObject()->className(), c.className);
    EXPECT_EQ(control->geometry(), c.geometry);
    if (c.text != nullptr) {
      // GetText gives the box's bytes, so the expected UTF-8 text is first turned into the same
      // encoding by Gbk.
      EXPECT_EQ(window->GetText(c.id), Gbk(c.text));
    }
    // A row with fontPixels 0 skips the font checks.
    if (c.fontPixels == 0)
      continue;
    // QFont::pixelSize is -1 for a font sized in points, so this also requires the control's font
    // to be set in pixels.
    EXPECT_EQ(control->font().pixelSize(), c.fontPixels);
    EXPECT_EQ(control->font().weight(), QFont::Normal);
    // The font the control ends up with draws Chinese.
    EXPECT_TRUE(QFontMetrics(control->font()).inFontUcs4(U'递'));
  }
}

// The label may be wider than the room left in the window. With x at 585 and the window 752 wide,
// its text must fit in 167 pixels, although the label itself is 258 wide.
TEST(Window, ContactLineFitsInsideTheWindow) {
  auto window = MakeQueryWindow({});
  auto* contact = ControlAs<QLabel>(*window, kContactLabel);
  ASSERT_FALSE(contact->text().isEmpty());
  const int visible = window->width() - contact->x();
  EXPECT_LE(QFontMetrics(contact->font()).horizontalAdvance(contact->text()), visible);
}

// The log shows white on grey, wraps at its width and has no scroll bars. Both line boxes have
// maxLength set to INT_MAX, so they take texts longer than Qt's default limit.
TEST(Window, BoxesHaveTheirColoursAndBehaviour) {
  auto window = MakeQueryWindow({});
  auto* log = ControlAs<QPlainTextEdit>(*window, kLogBox);
  EXPECT_EQ(log->palette().color(QPalette::Base), QColor(128, 128, 128));
  EXPECT_EQ(log->palette().color(QPalette::Text), QColor(255, 255, 255));
  EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(log->isReadOnly());

  auto* number = ControlAs<QLineEdit>(*window, kNumberBox);
  EXPECT_EQ(number->palette().color(QPalette::Base), QColor(255, 255, 255));
  EXPECT_EQ(number->palette().color(QPalette::Text), QColor(0, 0, 0));
  EXPECT_FALSE(number->isReadOnly());
  for (ControlId id : {kNumberBox, kScratchBox}) {
    EXPECT_EQ(ControlAs<QLineEdit>(*window, id)->maxLength(), std::numeric_limits<int>::max());
  }
  for (ControlId id : {kContactLabel, kNumberCaption, kStatusLine}) {
    EXPECT_FALSE(window->Control(id)->autoFillBackground());
    // The captions and the status line use plain text format, so any markup in their texts is
    // drawn literally.
    EXPECT_EQ(ControlAs<QLabel>(*window, id)->textFormat(), Qt::PlainText);
  }
}

// The label keeps the 300 by 300 source image and stretches it into its box through
// scaledContents. Both images are converted to premultiplied ARGB32 first, so only a difference in
// pixels, not in format, fails the comparison.
TEST(Window, CreatedEventShowsTheLogoStretched) {
  const QImage logo = QImage::fromData(LogoBytes().data(), static_cast<int>(LogoBytes().size()));
  ASSERT_EQ(logo.size(), QSize(300, 300));
  EXPECT_TRUE(logo.hasAlphaChannel());

  auto window = MakeQueryWindow({});
  auto* picture = ControlAs<QLabel>(*window, kLogoPicture);
  EXPECT_TRUE(picture->hasScaledContents());
  EXPECT_EQ(picture->frameShape(), QFrame::Box);
  ASSERT_FALSE(picture->pixmap().isNull());
  const auto format = QImage::Format_ARGB32_Premultiplied;
  EXPECT_EQ(picture->pixmap().toImage().convertToFormat(format), logo.convertToFormat(format));

  // Bytes that are no picture leave the box empty.
  window->SetPicture(kLogoPicture, ByteSet{1, 2, 3});
  // Bytes that fail to load clear the earlier logo rather than keeping it.
  EXPECT_TRUE(picture->pixmap().isNull());
}

// The window is made active so that the Active palette group applies when the log is painted. The
// selection stays in the cursor after focus leaves the log; only its highlight pixels, more than
// 100 while focused, must drop to none.
TEST(Window, LogSelectionIsHiddenWithoutFocus) {
  auto window = MakeQueryWindow({});
  QApplication::setActiveWindow(window.get());
  auto* log = ControlAs<QPlainTextEdit>(*window, kLogBox);
  window->SetText(kLogBox, "selected selected selected\r\nselected");
  log->selectAll();
  const QColor highlight = log->palette().color(QPalette::Active, QPalette::Highlight);

  log->setFocus();
  // Focus changes arrive through the event loop, so each is awaited for up to 2000 ms before
  // grabbing.
  ASSERT_TRUE(PumpUntil([&] { return log->hasFocus(); }, 2000));
  EXPECT_GT(PixelsOf(log->grab().toImage(), highlight), 100);

  window->Control(kNumberBox)->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return !log->hasFocus(); }, 2000));
  EXPECT_TRUE(log->textCursor().hasSelection());
  EXPECT_EQ(PixelsOf(log->grab().toImage(), highlight), 0);
}

// The number field's caption leads to it (Qt's buddy: its name for screen
// readers and the mnemonic's target).
TEST(Window, NumberCaptionLeadsToTheNumberField) {
  auto window = MakeQueryWindow({});
  EXPECT_EQ(ControlAs<QLabel>(*window, kNumberCaption)->buddy(), window->Control(kNumberBox));
}

}  // namespace
