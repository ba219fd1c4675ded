#pragma once

#include <QString>

class QWidget;

namespace platform {

// Modal one-button message boxes and the application's standard error display.
// Both block until dismissed; timers keep ticking meanwhile.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void show_message(const QString &text) = 0;
    virtual void show_error(const QString &text) = 0;
};

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget *parent) { parent_ = parent; }
    void show_message(const QString &text) override;
    void show_error(const QString &text) override;

private:
    QWidget *parent_;
};

} // namespace platform
