#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QWindow>

namespace platform {

// Tells when another window comes over a window of the client's display, as
// the X server reports it (VisibilityNotify), so that a window meant to stay
// in sight is raised again at once. Watches nothing where the display is not
// X11 (the tests' offscreen platform).
class StackingWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit StackingWatch(QObject *parent = nullptr);
    ~StackingWatch() override;
    StackingWatch(const StackingWatch &) = delete;
    StackingWatch &operator=(const StackingWatch &) = delete;

    // Watches this window from now on, instead of any other; again after the
    // window system made it anew.
    void watch(WId window);

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override;

signals:
    // Some other window lies over part or all of the watched one.
    void covered();

private:
    WId watched_ = 0;
};

} // namespace platform
