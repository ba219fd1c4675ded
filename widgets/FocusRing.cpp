/*
 * Draws a ring around the focused control inside its parent area. The constructor listens to the
 * application's focus changes, and follow takes the new control as target only when it lies inside
 * the area. watch_ancestors moves an event filter from the old target's chain of containers to the
 * new one's. Each watched move, resize, show or hide calls place, which fits the ring to the
 * target's visible part and repaints it.
 */
#include "widgets/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace widgets {

FocusRing::FocusRing(QWidget *area, int thickness) : QWidget(area), thickness_(thickness) {
    setObjectName("focus_ring");
    // Clicks pass through the ring to the controls under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusRing::set_thickness(int thickness) {
    thickness_ = thickness;
    place();
}

void FocusRing::follow(QWidget *now) {
    // The filters are removed before target_ changes, because watch_ancestors walks up from
    // target_.
    watch_ancestors(false);
    target_ = now && parentWidget()->isAncestorOf(now) ? now : nullptr;
    watch_ancestors(true);
    place();
}

// A control moves on the screen when it or any container up to the area
// moves, is resized, scrolls, shows or hides.
void FocusRing::watch_ancestors(bool watch) {
    for (QWidget *w = target_; w && w != parentWidget(); w = w->parentWidget()) {
        if (watch)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::place() {
    QWidget *area = parentWidget();
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    // Only the part that shows: a control scrolled half out of its view is
    // framed where it is cut.
    QRect visible(target_->mapTo(area, QPoint(0, 0)), target_->size());
    for (QWidget *w = target_->parentWidget(); w && w != area; w = w->parentWidget())
        visible &= QRect(w->mapTo(area, QPoint(0, 0)), w->size());
    if (visible.isEmpty()) {
        hide();
        return;
    }
    // The ring is clipped to the area, so the outset never reaches beyond it.
    setGeometry(visible.adjusted(-thickness_, -thickness_, thickness_, thickness_) & area->rect());
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), thickness_);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int half = thickness_ / 2;
    // The pen is centred on the rectangle's edge, so the rectangle is inset by half the thickness.
    // With an odd thickness the extra pixel keeps the right and bottom sides inside. Thickness 3
    // gives an inset of 1 at the left and top and 2 at the right and bottom.
    painter.drawRect(rect().adjusted(half, half, -half - thickness_ % 2, -half - thickness_ % 2));
}

} // namespace widgets
