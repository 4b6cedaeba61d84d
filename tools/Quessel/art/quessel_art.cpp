// Draws the launcher's pictures: the window background, the program pictures, the
// button faces, the about box pictures and the program icon.
//   quessel_art OUTDIR
// Bitmaps are 24-bit BMP files named bitmap<ID>.bmp; the icon is icon128.ico.
// Button faces lie on light grey RGB(192, 192, 192), the colour the launcher shows
// as transparent, and no drawn pixel of a face is that grey.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// The shared accent colour: the background's title bar, the logo gradient, the icon's disc and the
// about-box word mark all use it.
const QColor kPurple(156, 60, 156);
// The ground that Face fills each button picture with before drawing the face.
const QColor kKey(192, 192, 192);
// The output folder; main sets it before the first Save, and every bitmap path is built from it.
QString g_out;

// Saves as 24-bit BMP to a .tmp name first and only then replaces bitmap<id>.bmp, so the final
// name never holds a half-written picture; returns false when saving or renaming fails.
bool Save(int id, const QImage& img)
{
    QString path = g_out + QString("/bitmap%1.bmp").arg(id);
    QString tmp = path + ".tmp";
    if (!img.convertToFormat(QImage::Format_RGB888).save(tmp, "BMP")) return false;
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

QImage Canvas(int w, int h, const QColor& fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// The font and pen set here stay on p afterwards, so a caller that draws shapes after text must
// set its own pen.
void Text(QPainter& p, const QRect& r, const QString& s, int px, bool bold, const QColor& c, int flags = Qt::AlignCenter)
{
    QFont f("Liberation Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, flags, s);
}

// A picture of the program pictures' family: a soft backdrop, a drawing and a name.
QImage Picture(const QString& name, const QColor& accent, const std::function<void(QPainter&)>& draw)
{
    // Every program picture is 355 x 280; the drawing callbacks use fixed coordinates centred near
    // x 177, and the name takes the band from y 226 to 270.
    QImage img = Canvas(355, 280, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Vertical wash from a fixed pale tint at the top to the accent lightened to 170 percent at
    // the bottom, so each picture shades toward its program's colour.
    QLinearGradient g(0, 0, 0, 280);
    g.setColorAt(0, QColor(250, 246, 252));
    g.setColorAt(1, accent.lighter(170));
    p.fillRect(img.rect(), g);
    draw(p);
    Text(p, QRect(0, 226, 355, 44), name, 28, true, accent.darker(130));
    return img;
}

void Printer(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 70), 3));
    p.setBrush(QColor(210, 210, 220));
    p.drawRoundedRect(95, 90, 165, 100, 12, 12);
    p.setBrush(Qt::white);
    p.drawRect(135, 40, 85, 60);
    p.drawRect(135, 170, 85, 50);
    p.setBrush(QColor(80, 200, 120));
    p.drawEllipse(235, 110, 12, 12);
}

void Journal(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 70), 3));
    p.setBrush(Qt::white);
    p.drawRect(110, 30, 135, 185);
    p.setPen(QPen(QColor(120, 120, 140), 4));
    for (int i = 0; i < 8; ++i) p.drawLine(130, 60 + 19 * i, 225 - (i % 3) * 20, 60 + 19 * i);
}

void Keyboard(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 70), 3));
    p.setBrush(QColor(230, 230, 235));
    p.drawRoundedRect(45, 70, 265, 130, 10, 10);
    p.setBrush(Qt::white);
    // Four rows of eight keys on steps of 31 and 28 px: the last key ends at x 60 + 7 * 31 + 25 =
    // 302 and y 84 + 3 * 28 + 22 = 190, inside the 45..310 by 70..200 body.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) p.drawRoundedRect(60 + c * 31, 84 + r * 28, 25, 22, 4, 4);
}

void Help(QPainter& p)
{
    p.setPen(QPen(QColor(40, 90, 170), 4));
    p.setBrush(QColor(220, 232, 250));
    p.drawEllipse(QPoint(177, 120), 85, 85);
    // The text box is the circle's bounding square (92 + 85 = 177, 35 + 85 = 120), so the centred
    // question mark sits in the middle of the circle.
    Text(p, QRect(92, 35, 170, 170), "?", 130, true, QColor(40, 90, 170));
}

void Download(QPainter& p)
{
    p.setPen(QPen(QColor(40, 120, 70), 3));
    p.setBrush(QColor(120, 200, 140));
    // Closed outline of a downward arrow: the shaft spans x 150..205 down to y 110, the head
    // widens to 110..245, and the tip at (177, 185) lies just above the tray drawn next at y 195.
    QPainterPath arrow;
    arrow.moveTo(150, 30);
    arrow.lineTo(205, 30);
    arrow.lineTo(205, 110);
    arrow.lineTo(245, 110);
    arrow.lineTo(177, 185);
    arrow.lineTo(110, 110);
    arrow.lineTo(150, 110);
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(95, 195, 165, 20);
}

void SetLogo(QPainter& p)
{
    p.setPen(Qt::NoPen);
    // The gradient has the disc's own centre and radius, pale in the middle and full kPurple at
    // the rim; the Q's 190 px box is centred on the same point.
    QRadialGradient g(177, 115, 95);
    g.setColorAt(0, kPurple.lighter(160));
    g.setColorAt(1, kPurple);
    p.setBrush(g);
    p.drawEllipse(QPoint(177, 115), 95, 95);
    Text(p, QRect(82, 20, 190, 190), "Q", 140, true, Qt::white);
}

QImage Face(const QString& text, const QColor& colour)
{
    // Faces are 228 x 33; the outlined body below covers x 1..226 and y 1..31, so a one-pixel ring
    // of kKey grey stays around it.
    QImage img = Canvas(228, 33, kKey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);  // edges never blend into the key grey
    QLinearGradient g(0, 0, 0, 33);
    g.setColorAt(0, colour.lighter(140));
    g.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(g);
    p.drawRoundedRect(1, 1, 225, 30, 12, 12);
    Text(p, QRect(0, 0, 228, 33), text, 16, true, Qt::white);
    return img;
}

QImage Background()
{
    QImage img = Canvas(682, 437, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Diagonal gradient from RGB(192, 192, 192) at the top-left to a light mauve at the
    // bottom-right; the purple title bar then covers the top 64 px.
    QLinearGradient g(0, 0, 682, 437);
    g.setColorAt(0, QColor(192, 192, 192));
    g.setColorAt(1, QColor(214, 204, 220));
    p.fillRect(img.rect(), g);
    p.fillRect(0, 0, 682, 64, kPurple);
    Text(p, QRect(24, 0, 640, 64), "Quessel", 34, true, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

bool WriteIcon(const QString& path)
{
    // ARGB32 filled with transparency, so every pixel outside the disc keeps alpha 0 and is set in
    // the AND mask below.
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kPurple);
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 30, 30);
    Text(p, QRect(0, 0, 32, 32), "Q", 22, true, Qt::white);
    p.end();
    // An .ico of one 32 x 32 image, 32 bits per pixel with its AND mask.
    QByteArray bits;
    // Rows go bottom-up, as a DIB stores them, and each pixel as blue, green, red and alpha bytes:
    // 32 * 32 * 4 = 4096 bytes.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x) {
            QRgb c = img.pixel(x, y);
            bits.append((char)qBlue(c)).append((char)qGreen(c)).append((char)qRed(c)).append((char)qAlpha(c));
        }
    // The AND mask has one bit per pixel: a 32-pixel row is 4 bytes, which needs no padding, so
    // the mask is 128 bytes and is also stored bottom-up.
    QByteArray mask(32 * 4, 0);
    // A bit is set for each fully transparent pixel, most significant bit first: pixel x = 10 of a
    // row sets bit 0x80 >> 2 = 0x20 of byte 10 / 8 = 1.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(img.pixel(x, y)) == 0) mask[(31 - y) * 4 + x / 8] = (char)(mask[(31 - y) * 4 + x / 8] | (0x80 >> (x % 8)));
    QByteArray dib;
    // Little-endian writers; u32 splits v into two 16-bit halves, low half first.
    auto u16 = [](QByteArray& b, int v) { b.append((char)(v & 0xff)).append((char)((v >> 8) & 0xff)); };
    auto u32 = [&](QByteArray& b, int v) { u16(b, v & 0xffff); u16(b, (v >> 16) & 0xffff); };
    // BITMAPINFOHEADER: size 40 and width 32; the height is 64 because an icon's header counts the
    // colour image and the mask together; one plane, 32 bits per pixel.
    u32(dib, 40); u32(dib, 32); u32(dib, 64); u16(dib, 1); u16(dib, 32);
    // No compression, image size 4096 + 128 = 4224, and zero resolution and palette fields.
    u32(dib, 0); u32(dib, bits.size() + mask.size()); u32(dib, 0); u32(dib, 0); u32(dib, 0); u32(dib, 0);
    dib += bits;
    dib += mask;
    QByteArray ico;
    // ICONDIR: reserved 0, type 1 for an icon, one image.
    u16(ico, 0); u16(ico, 1); u16(ico, 1);
    // Directory entry: width 32, height 32, no palette and a reserved zero byte.
    ico.append((char)32).append((char)32).append((char)0).append((char)0);
    // One plane, 32 bits per pixel, the DIB's byte count (40 + 4224 = 4264) and its offset 22,
    // which is the 6-byte header plus one 16-byte entry.
    u16(ico, 1); u16(ico, 32); u32(ico, dib.size()); u32(ico, 6 + 16);
    ico += dib;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Writes straight to path, without Save's temporary name; returns true only when every byte
    // was written.
    return f.write(ico) == ico.size();
}

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set before QGuiApplication is built, so the tool runs without a
    // display; the application object must exist before fonts and text drawing are used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quessel_art OUTDIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // If the folder cannot be made, each Save below fails and the exit status is 1.
    QDir().mkpath(g_out);
    // ok &= keeps drawing the remaining pictures after a failure, so one run still attempts every
    // file and then returns 1.
    bool ok = true;
    ok &= Save(138, Background());
    ok &= Save(139, Picture("Quessel", kPurple, SetLogo));
    ok &= Save(129, Picture("HaldurXG", QColor(50, 90, 160), Printer));
    ok &= Save(130, Picture("Murvant", QColor(150, 90, 40), Journal));
    ok &= Save(135, Picture("Plankor", QColor(40, 130, 110), Keyboard));
    ok &= Save(148, Picture("Guida", QColor(40, 90, 170), Help));
    ok &= Save(152, Picture("Gravik", QColor(40, 120, 70), Download));
    ok &= Save(146, Face("Murvant", QColor(150, 90, 40)));
    ok &= Save(145, Face("HaldurXG", QColor(50, 90, 160)));
    ok &= Save(147, Face("Plankor", QColor(40, 130, 110)));
    ok &= Save(149, Face("Guida in linea", QColor(40, 90, 170)));
    ok &= Save(151, Face("Gravik", QColor(40, 120, 70)));
    {
        // Word mark on white, 196 x 47, centred over the whole canvas.
        QImage a = Canvas(196, 47, Qt::white);
        QPainter p(&a);
        Text(p, a.rect(), "Quessel", 34, true, kPurple);
        p.end();
        ok &= Save(141, a);
        QImage b = Canvas(122, 189, Qt::white);
        QPainter q(&b);
        q.setRenderHint(QPainter::Antialiasing);
        // Reuses the logo drawn for the 355 x 280 pictures, scaled by 0.7 and shifted; only the
        // part that falls inside the 122 x 189 canvas is kept.
        q.translate(-116, -15);
        q.scale(0.7, 0.7);
        SetLogo(q);
        q.end();
        ok &= Save(142, b);
    }
    ok &= WriteIcon(g_out + "/icon128.ico");
    return ok ? 0 : 1;
}
