// The look of the standard controls: Qt's classic Windows style, so that push buttons,
// edits, combo boxes, check and radio buttons are drawn in the same manner as the
// owner-drawn buttons of the programs. A default push button wears the dark frame that
// Windows drew around it, with the raised button inside.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace {

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(opt);
        // The layer's push buttons are never auto-default, so the style keeps no room
        // for the frame: it takes the button's outer pixels, the button is drawn inside.
        if (element == CE_PushButtonBevel && button && (button->features & QStyleOptionButton::DefaultButton) &&
            !(button->features & QStyleOptionButton::AutoDefaultButton)) {
            p->save();
            p->setPen(opt->palette.color(QPalette::WindowText));
            p->setBrush(Qt::NoBrush);
            p->drawRect(opt->rect.adjusted(0, 0, -1, -1));
            p->restore();
            QStyleOptionButton inner = *button;
            inner.rect = button->rect.adjusted(1, 1, -1, -1);
            inner.features &= ~QStyleOptionButton::DefaultButton;
            QProxyStyle::drawControl(element, &inner, p, w);
            return;
        }
        QProxyStyle::drawControl(element, opt, p, w);
    }

    // A group box keeps the room of its title line also without a title, as Windows
    // does: its frame's top runs half a text line below the control's top, never on
    // the control's first row.
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override
    {
        QRect r = QProxyStyle::subControlRect(cc, opt, sc, w);
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc == CC_GroupBox && box && box->text.isEmpty() && !(box->subControls & SC_GroupBoxCheckBox) &&
            (sc == SC_GroupBoxFrame || sc == SC_GroupBoxContents))
            r.setTop(r.top() + box->fontMetrics.height() / 2);
        return r;
    }
};

} // namespace

namespace vafx {

QStyle* NewClassicStyle() { return new ClassicStyle; }

} // namespace vafx
