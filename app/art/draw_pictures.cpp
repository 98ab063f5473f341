// Draws Quillmark's pictures: a quill over a page of indented lines, as the program icon
// (PNG at the sizes desktops ask for, SVG, and Windows ICO) and as the about box's picture.
// Run by hand when the drawing changes; its output is kept in the repository.
#include <cstdint>
#include <cstdio>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

namespace quillmark {

namespace {

// Everything is drawn on a 100 x 100 board and scaled to the picture's size.
void DrawPage(QPainter& p) {
  // The page, with a folded top-right corner.
  QPainterPath page;
  page.moveTo(14, 8);
  page.lineTo(66, 8);
  page.lineTo(80, 22);
  page.lineTo(80, 94);
  page.lineTo(14, 94);
  page.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawPath(page.translated(2.5, 2.5));
  p.setBrush(QColor(252, 250, 240));
  p.setPen(QPen(QColor(70, 80, 100), 1.6));
  p.drawPath(page);
  QPainterPath fold;
  fold.moveTo(66, 8);
  fold.lineTo(66, 22);
  fold.lineTo(80, 22);
  fold.closeSubpath();
  p.setBrush(QColor(220, 216, 200));
  p.drawPath(fold);

  // Lines of source, indented by nesting level.
  struct Row {
    double indent;
    double length;
    QColor colour;
  };
  const QColor tag(40, 90, 170), script(170, 60, 50), text(90, 90, 90);
  const Row rows[] = {{0, 34, tag},   {6, 30, tag},     {12, 26, script}, {18, 22, text},
                      {18, 16, text}, {12, 20, script}, {6, 28, tag},     {0, 30, tag}};
  p.setPen(Qt::NoPen);
  double y = 16;
  for (const Row& row : rows) {
    p.setBrush(row.colour);
    p.drawRoundedRect(QRectF(20 + row.indent, y, row.length, 4.2), 1.6, 1.6);
    y += 9.4;
  }
}

void DrawQuill(QPainter& p) {
  // A feather lying from the lower left (its nib on the page) to the upper right.
  p.save();
  p.translate(40, 76);
  p.rotate(-52);
  QPainterPath vane;
  vane.moveTo(8, 0);
  vane.cubicTo(20, -13, 52, -15, 78, -4);
  vane.cubicTo(70, 2, 40, 12, 8, 0);
  QLinearGradient fill(0, -12, 0, 8);
  fill.setColorAt(0, QColor(250, 250, 255));
  fill.setColorAt(1, QColor(170, 185, 215));
  p.setBrush(fill);
  p.setPen(QPen(QColor(60, 70, 110), 1.4));
  p.drawPath(vane);
  // Barbs: a few notches along the vane.
  p.setPen(QPen(QColor(110, 120, 160), 0.9));
  for (int i = 0; i < 5; ++i) {
    const double x = 22 + 11.0 * i;
    p.drawLine(QPointF(x, -1), QPointF(x + 7, -9.5 + i * 0.9));
    p.drawLine(QPointF(x + 2, 1), QPointF(x + 8, 5.5 - i * 0.6));
  }
  // Shaft and nib.
  p.setPen(QPen(QColor(60, 50, 40), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(-4, 0), QPointF(80, -3.5));
  QPainterPath nib;
  nib.moveTo(-12, 0.8);
  nib.lineTo(-2, -2.2);
  nib.lineTo(-2, 2.4);
  nib.closeSubpath();
  p.setBrush(QColor(40, 35, 30));
  p.setPen(Qt::NoPen);
  p.drawPath(nib);
  p.restore();
  // A drop of ink where the nib meets the page.
  p.setBrush(QColor(30, 40, 90));
  p.drawEllipse(QPointF(31.5, 84.5), 2.2, 2.2);
}

QImage Draw(int width, int height, QColor background) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width, height);
  p.translate((width - side) / 2, (height - side) / 2);
  p.scale(side / 100.0, side / 100.0);
  DrawPage(p);
  DrawQuill(p);
  return image;
}

// The icon as a scalable picture, drawn on the board's own 100 x 100 units.
bool SaveSvg(const QString& name) {
  QSvgGenerator svg;
  svg.setFileName(name);
  svg.setSize(QSize(100, 100));
  svg.setViewBox(QRect(0, 0, 100, 100));
  svg.setTitle(QStringLiteral("Quillmark"));
  svg.setDescription(QStringLiteral("A quill over a page of indented lines"));
  QPainter p;
  if (!p.begin(&svg)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return false;
  }
  p.setRenderHint(QPainter::Antialiasing);
  DrawPage(p);
  DrawQuill(p);
  return p.end();
}

bool Save(const QImage& image, const QString& name) {
  if (!image.save(name, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return false;
  }
  return true;
}

// An ICO file holding one PNG image, as Windows has read since Vista.
bool SaveIco(const QImage& image, const QString& name) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  QByteArray ico;
  auto put16 = [&](int v) { ico.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto put32 = [&](qsizetype v) {
    put16(int(v & 0xFFFF));
    put16(int((v >> 16) & 0xFFFF));
  };
  put16(0);  // reserved
  put16(1);  // icon
  put16(1);  // one image
  ico.append(char(image.width() & 0xFF)).append(char(image.height() & 0xFF));
  ico.append(char(0)).append(char(0));  // no palette, reserved
  put16(1);                             // planes
  put16(32);                            // bits per pixel
  put32(png.size());
  put32(6 + 16);
  ico.append(png);
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return false;
  }
  return true;
}

}  // namespace

int Main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  bool ok = true;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    ok = ok && Save(Draw(size, size, Qt::transparent),
                    folder + QStringLiteral("/quillmark-%1.png").arg(size));
  }
  const QImage icon32 = Draw(32, 32, Qt::transparent);
  // The about box's picture: 200 x 181 on white, in 256 colours.
  const QImage splash =
      Draw(200, 181, Qt::white)
          .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  ok = ok && SaveSvg(folder + "/quillmark.svg") && Save(splash, folder + "/splash.png") &&
       SaveIco(icon32, folder + "/quillmark.ico");
  return ok ? 0 : 1;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
