// The animation control: frames of an animation resource shown one after the other
// on a timer.
#include "ui/wnd/animatectrl.h"
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/res/resources.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cstring>
#include <vector>

namespace vafx {
namespace {

// Per-window state of one animation control, reached through s->Data<AnimateData>(): ACM_OPEN
// fills the frames, ACM_PLAY sets the range and starts the timer, and Advance steps current.
struct AnimateData : ClassData {
    // The frames: every image of an animated picture, or one strip of frameCount frames
    // side by side (each frameWidth wide), drawn from where it stands.
    std::vector<QImage> frames;
    // frameWidth stays 0 for an animated picture, whose frames are separate images, and is above 0
    // for a strip; paintEvent chooses how to draw by it.
    int frameCount = 0, frameWidth = 0;
    int intervalMs = 100;
    // from..to is the range, both ends included, that ACM_PLAY clamped to the frames; current is
    // the frame being shown.
    int from = 0, to = 0, current = 0;
    int repeatsLeft = 0;  // -1: without end
    // Made on the first play that needs ticking, with the widget as its parent, and reused by
    // later plays.
    QTimer* timer = nullptr;
};

class AnimateWidget : public QWidget {
public:
    explicit AnimateWidget(QWidget* parent) : QWidget(parent) {}

protected:
    // Events go to RouteEvent first; Qt's own handling runs only when RouteEvent does not take
    // them.
    bool event(QEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (s && RouteEvent(s, this, e, true)) return true;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        WndState* s = StateOfWidget(this);
        if (!s) return;
        auto* d = s->Data<AnimateData>();
        QPainter p(this);
        // Without ACS_TRANSPARENT the whole control is cleared to the erase colour before the
        // frame is drawn over it.
        if (!(s->style & ACS_TRANSPARENT)) p.fillRect(rect(), EraseColor(s));
        if (d->frames.empty()) return;
        const bool strip = d->frameWidth > 0;
        const QImage& f = d->frames[strip ? 0 : (size_t)d->current];
        // In a strip the frame shown is the slice at current × frameWidth: a 320-pixel strip of 8
        // frames has frameWidth 40, so frame 3 covers x 120..159.
        const QRect part = strip ? QRect(d->current * d->frameWidth, 0, d->frameWidth, f.height()) : f.rect();
        QPoint at(0, 0);
        // ACS_CENTER puts the frame in the middle, so a 40-pixel frame in a 100-pixel control
        // starts at x 30; otherwise it sits at the top-left corner.
        if (s->style & ACS_CENTER) at = QPoint((width() - part.width()) / 2, (height() - part.height()) / 2);
        // A strip of palette colours is kept as it was read: only the frame shown is
        // turned into colours, not the whole strip.
        if (f.format() == QImage::Format_Indexed8)
            p.drawImage(at, f.copy(part));
        else
            p.drawImage(at, f, part);
    }
};

// The frames of a picture: every image of an animated one, else a frame strip, kept whole.
bool LoadFrames(const BYTE* data, size_t size, bool transparent, AnimateData* d)
{
    // fromRawData does not copy, so data must stay valid while the reader runs; the decoded images
    // own their pixels and outlive it.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), (qsizetype)size);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    // A PNG is a frame strip, read by Qt's own reader: no image plugin is loaded to
    // recognise it or to ask whether it is animated.
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    const bool png = size >= 8 && std::memcmp(data, kPng, 8) == 0;
    QImageReader reader(&buf, png ? QByteArray("png") : QByteArray());
    if (png) reader.setAutoDetectImageFormat(false);
    std::vector<QImage> frames;
    int interval = 100, count = 0, frameWidth = 0;
    // Only a non-PNG picture with more than one image is read frame by frame; the last positive
    // delay becomes the interval.
    if (!png && reader.supportsAnimation() && reader.imageCount() > 1) {
        QImage img;
        while (reader.read(&img)) {
            frames.push_back(img.convertToFormat(QImage::Format_ARGB32));
            if (reader.nextImageDelay() > 0) interval = reader.nextImageDelay();
        }
        count = (int)frames.size();
    } else {
        QImage strip;
        if (!reader.read(&strip) || strip.isNull()) return false;
        count = strip.text("Frames").toInt();
        // Without a "Frames" text the frames are taken as square, so a 320×40 strip gives 8; the
        // count is never below 1.
        if (count <= 0) count = std::max(1, strip.width() / std::max(1, strip.height()));
        int rate = strip.text("Rate").toInt();
        // A rate of 15 frames per second gives 1000 / 15 = 66 ms.
        if (rate > 0) interval = std::max(1, 1000 / rate);
        frameWidth = strip.width() / count;
        // A strip narrower than its frame count gives a frame width of 0, and the load fails.
        if (frameWidth <= 0) return false;
        if (strip.format() != QImage::Format_Indexed8) strip.convertTo(QImage::Format_ARGB32);
        frames.push_back(std::move(strip));
    }
    if (frames.empty()) return false;
    // An indexed strip is changed only through its colour table, so its pixels keep their indices;
    // every other frame is ARGB32 by now and is changed pixel by pixel.
    if (transparent && frames[0].format() == QImage::Format_Indexed8) {
        // Palette colours: the background's entries become transparent.
        QImage& f = frames[0];
        // Alpha is masked off, so only the RGB of the background takes part in the comparison.
        const QRgb key = f.pixel(0, 0) & 0xFFFFFFu;
        QList<QRgb> colours = f.colorTable();
        for (QRgb& c : colours)
            if ((c & 0xFFFFFFu) == key) c = 0;
        f.setColorTable(colours);
    } else if (transparent) {
        // The colour of the first frame's top-left pixel is the background.
        QRgb key = frames[0].pixel(0, 0);
        for (QImage& f : frames)
            for (int y = 0; y < f.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(f.scanLine(y));
                for (int x = 0; x < f.width(); ++x)
                    if ((line[x] & 0xFFFFFFu) == (key & 0xFFFFFFu)) line[x] = 0;
            }
    }
    // d is replaced only after a successful read; on failure it keeps the empty state ACM_OPEN
    // left.
    d->frames = std::move(frames);
    d->frameCount = count;
    d->frameWidth = frameWidth;
    d->intervalMs = interval;
    return true;
}

// ACN_STOP goes out only when a running timer is stopped and notify is set, so stopping an idle
// control sends nothing.
void StopTimer(WndState* s, AnimateData* d, bool notify)
{
    bool was = d->timer && d->timer->isActive();
    if (d->timer) d->timer->stop();
    if (was && notify) NotifyParent(s, ACN_STOP);
}

// Takes the handle rather than the state, so the timer's lambda can find out whether the window
// still has a state; with none, the tick does nothing.
void Advance(HWND h)
{
    WndState* s = State(h);
    if (!s) return;
    auto* d = s->Data<AnimateData>();
    if (d->frames.empty()) return;
    // Reaching the last frame uses up one repeat. With 2 repeats over 0..7, the first end lowers
    // the count to 1 and starts again at 0; the second lowers it to 0 and stops with ACN_STOP. A
    // count of -1 is never lowered, so that play has no end.
    if (d->current >= d->to) {
        if (d->repeatsLeft > 0) --d->repeatsLeft;
        if (d->repeatsLeft == 0) {
            StopTimer(s, d, true);
            return;
        }
        d->current = d->from;
    } else {
        ++d->current;
    }
    if (s->widget) s->widget->update();
}

LRESULT AnimateProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<AnimateData>();
    switch (msg) {
    case ACM_OPEN: {
        StopTimer(s, d, false);
        // Everything is cleared before loading, so a failed open or a NULL name (Close) leaves an
        // empty control that paints only its background.
        d->frames.clear();
        d->frameCount = d->frameWidth = 0;
        d->current = 0;
        if (s->widget) s->widget->update();
        LPCSTR name = reinterpret_cast<LPCSTR>(lp);
        if (!name) return TRUE;
        vres::FileBytes f = vres::FindResourceFile(reinterpret_cast<HMODULE>(wp), name, "AVI");
        // The module comes in wParam and the resource name in lParam; the resource is looked up by
        // type "AVI".
        if (!f || !LoadFrames(f.data, f.size, (s->style & ACS_TRANSPARENT) != 0, d)) return FALSE;
        // Autoplay plays every frame without end: from 0 to 0xFFFF, which ACM_PLAY reads as the
        // last frame.
        if (s->style & ACS_AUTOPLAY) return CallClassProc(s, ACM_PLAY, (WPARAM)-1, MAKELPARAM(0, 0xFFFF));
        return TRUE;
    }
    case ACM_PLAY: {
        if (d->frames.empty()) return FALSE;
        int last = d->frameCount - 1;
        // Both ends are clamped to the last frame, and a high word of 0xFFFF also means the last,
        // so with 8 frames Play(0, (UINT)-1, …) plays 0..7.
        int from = std::min<int>(LOWORD(lp), last);
        int to = HIWORD(lp) == 0xFFFF ? last : std::min<int>(HIWORD(lp), last);
        if (to < from) return FALSE;
        d->from = from;
        d->to = to;
        d->current = from;
        int rep = (int)(UINT)wp;
        // A count of 0 and a count of (UINT)-1 both mean without end.
        d->repeatsLeft = rep <= 0 ? -1 : rep;
        if (s->widget) s->widget->update();
        // One frame shown once is a seek: the frame is displayed, but no timer starts and no
        // ACN_START is sent.
        if (from == to && rep == 1) return TRUE;  // a seek
        if (!d->timer) {
            d->timer = new QTimer(s->widget);
            HWND h = s->hwnd;
            QObject::connect(d->timer, &QTimer::timeout, [h] { Advance(h); });
        }
        d->timer->start(d->intervalMs);
        NotifyParent(s, ACN_START);
        return TRUE;
    }
    case ACM_STOP:
        StopTimer(s, d, true);
        return TRUE;
    // The control counts as playing only while its timer is active; a finished or stopped play
    // leaves the timer inactive.
    case ACM_ISPLAYING: return d->timer && d->timer->isActive();
    case WM_DESTROY:
        // The timer stops without notifying, so no ACN_STOP reaches the parent while the window
        // goes away.
        StopTimer(s, d, false);
        return GenericProc(s, msg, wp, lp);
    default: return GenericProc(s, msg, wp, lp);
    }
}

QWidget* CreateAnimate(WndState* s, QWidget* parent)
{
    auto* w = new AnimateWidget(parent);
    s->widget = w;
    return w;
}

// Registered under ANIMATE_CLASS by the static object below during static initialisation.
const WndClass kAnimate = {ANIMATE_CLASS, AnimateProc, CreateAnimate, 0, 0, 0, 0};

struct Registration {
    Registration() { RegisterWndClass(&kAnimate); }
} g_registration;

}  // namespace
}  // namespace vafx

BOOL CAnimateCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, ANIMATE_CLASS, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CAnimateCtrl::Open(UINT nID)
{
    HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCE(nID), "AVI");
    return (BOOL)SendMessage(ACM_OPEN, reinterpret_cast<WPARAM>(module), reinterpret_cast<LPARAM>(MAKEINTRESOURCE(nID)));
}

BOOL CAnimateCtrl::Open(LPCTSTR lpszName)
{
    // A NULL name sends ACM_OPEN without a module, which only clears the control; Close relies on
    // this.
    HMODULE module = lpszName ? AfxFindResourceHandle(lpszName, "AVI") : nullptr;
    return (BOOL)SendMessage(ACM_OPEN, reinterpret_cast<WPARAM>(module), reinterpret_cast<LPARAM>(lpszName));
}

BOOL CAnimateCtrl::Play(UINT nFrom, UINT nTo, UINT nRep)
{
    // nTo is packed into 16 bits, so (UINT)-1 reaches ACM_PLAY as 0xFFFF.
    return (BOOL)SendMessage(ACM_PLAY, (WPARAM)nRep, MAKELPARAM(nFrom, nTo));
}

BOOL CAnimateCtrl::Stop() { return (BOOL)SendMessage(ACM_STOP); }

BOOL CAnimateCtrl::IsPlaying() const { return (BOOL)SendMessage(ACM_ISPLAYING); }
