#pragma once

#include "platform/MessageBoxes.h"

class QWidget;

namespace widgets {

// The message boxes of Qt Widgets, over the given window or the application.
class QtMessageBoxes : public platform::MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : parent_(parent) {}
    void show_message(const QString &text) override;
    void show_error(const QString &text) override;

private:
    QWidget *parent_;
};

} // namespace widgets
