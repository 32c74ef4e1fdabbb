// The window at the display scale QT_SCALE_FACTOR sets (1 unless set; CTest
// runs these at 1.5 and 2 as well): the window and each control cover the
// 96-dpi figures times the scale in device pixels, their texts are drawn at
// that scale, and the logo is drawn from its source at the box's device size.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "WindowTest.h"
#include "platform/gui/ControlTable.h"

using namespace vantrel;

namespace {

double ScaleFactor() {
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  return factor != nullptr ? std::atof(factor) : 1.0;
}

QImage Grabbed(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The rows of `image` that hold a pixel far from `background`.
int InkHeight(const QImage& image, QColor background) {
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (std::abs(colour.red() - background.red()) +
              std::abs(colour.green() - background.green()) +
              std::abs(colour.blue() - background.blue()) >
          120) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return bottom < top ? 0 : bottom - top + 1;
}

double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
             std::abs(p.blue() - q.blue());
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

// The unscaled window is the pixel tests' own: these run with
// QT_SCALE_FACTOR set.
class WindowScale : public testing::Test {
 protected:
  void SetUp() override {
    if (ScaleFactor() == 1.0)
      GTEST_SKIP() << "runs with QT_SCALE_FACTOR set";
  }
};

TEST_F(WindowScale, WindowAndControlsCoverTheFiguresTimesTheScale) {
  const double factor = ScaleFactor();
  auto window = MakeQueryWindow({});
  ASSERT_DOUBLE_EQ(window->devicePixelRatio(), factor) << "the scale did not take";
  const QImage whole = Grabbed(window.get());
  EXPECT_NEAR(whole.width(), kClientWidth * factor, 1);
  EXPECT_NEAR(whole.height(), kClientHeight * factor, 1);
  for (const ControlLayout& layout : WindowControlTable()) {
    SCOPED_TRACE(layout.name);
    QWidget* control = window->Control(layout.id);
    EXPECT_EQ(control->geometry(), QRect(layout.left, layout.top, layout.width, layout.height));
    const QImage drawn = Grabbed(control);
    EXPECT_NEAR(drawn.width(), layout.width * factor, 1);
    EXPECT_NEAR(drawn.height(), layout.height * factor, 1);
  }
  // The log's grey reaches the scaled edges of its place, inside its border.
  const QColor grey(128, 128, 128);
  const int logTop = static_cast<int>(std::lround(120 * factor));
  EXPECT_NE(whole.pixelColor(whole.width() / 2, logTop - 1), grey);
  EXPECT_EQ(whole.pixelColor(whole.width() / 2, logTop + static_cast<int>(std::ceil(factor)) + 1),
            grey);
}

TEST_F(WindowScale, TextsAreDrawnAtTheScale) {
  const double factor = ScaleFactor();
  auto window = MakeQueryWindow({});
  // "快递单号:" at a 16-pixel height: its ink is most of that, scaled.
  QWidget* label = window->Control(kNumberCaption);
  const int ink = InkHeight(Grabbed(label), label->palette().color(QPalette::Window));
  EXPECT_GE(ink, 11 * factor);
  EXPECT_LE(ink, 17 * factor + 1);
}

TEST_F(WindowScale, LogoIsDrawnFromItsSourceAtTheDeviceSize) {
  const double factor = ScaleFactor();
  auto window = MakeQueryWindow({});
  QWidget* picture = window->Control(kLogoPicture);
  const QImage drawn = Grabbed(picture);
  // Inside the one-pixel frame.
  const int border = static_cast<int>(std::ceil(factor));
  const QRect inside = drawn.rect().adjusted(border, border, -border, -border);
  const QImage box = drawn.copy(inside);
  QImage logo = QImage::fromData(LogoBytes().data(), static_cast<int>(LogoBytes().size()));
  ASSERT_FALSE(logo.isNull());
  QImage reference(box.size(), QImage::Format_RGB32);
  reference.fill(picture->palette().color(QPalette::Window));
  {
    QPainter painter(&reference);
    painter.drawImage(0, 0,
                      logo.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  // At a fractional scale the frame ends within a pixel, and the picture is
  // up to a pixel off the reference's place: that is most of this difference.
  const double smooth = MeanDifference(box, reference);
  EXPECT_LT(smooth, 6.0);
  // What a picture drawn at the 96-dpi size and stretched would show, told
  // apart where the places agree to the pixel.
  const QImage stretched =
      reference.scaled(inside.size() / factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          .scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (factor > 1 && factor == std::floor(factor)) {
    EXPECT_GT(MeanDifference(stretched, reference), 2 * smooth) << smooth;
  }
}

}  // namespace
