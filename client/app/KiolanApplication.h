#pragma once

#include <QApplication>

namespace platform {
class MessageBoxes;
}

// The application object: an error that escapes an event handler is shown by
// the standard error display and the program goes on.
class KiolanApplication : public QApplication {
public:
    KiolanApplication(int &argc, char **argv);
    void set_messages(platform::MessageBoxes *messages) { messages_ = messages; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    platform::MessageBoxes *messages_ = nullptr;
};

// An error that escaped program entry: shown once in a plain message box and
// once by the standard error display, after which the program ends.
void report_fatal_error(platform::MessageBoxes &messages, const QString &text);
