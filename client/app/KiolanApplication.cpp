/*
 * Catches exceptions escaping event delivery and passes their text to the message boxes given by
 * set_messages.
 */
#include "client/app/KiolanApplication.h"

#include "platform/MessageBoxes.h"

#include <exception>

KiolanApplication::KiolanApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to every window title.
    setApplicationName("Kiolan");
}

bool KiolanApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        if (messages_)
            messages_->show_error(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        if (messages_)
            messages_->show_error(QString());
    }
    // Reached only after a caught exception: the event counts as unhandled, and before
    // set_messages nothing is shown.
    return false;
}

void report_fatal_error(platform::MessageBoxes &messages, const QString &text) {
    messages.show_message(text);
    messages.show_error(text);
}
