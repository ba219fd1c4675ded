#pragma once

#include <QPointer>
#include <QWidget>

namespace widgets {

// A thick frame in the highlight colour around whichever control of an area
// has the keyboard focus, drawn above the area's screens, so that a person
// using the keyboard sees where they are whatever the style draws. It follows
// the control as it moves or scrolls, and lets the mouse through.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    explicit FocusRing(QWidget *area, int thickness = 3);

    // The control the ring surrounds; none while the focus is outside the area.
    QWidget *target() const { return target_; }
    void set_thickness(int thickness);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *now);
    void watch_ancestors(bool watch);
    // Over the target's visible part, outset by the thickness.
    void place();

    QPointer<QWidget> target_;
    int thickness_;
};

} // namespace widgets
