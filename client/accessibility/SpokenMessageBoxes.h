#pragma once

#include "platform/MessageBoxes.h"

class Announcer;

// The message boxes and errors of the client, each read aloud as it shows.
class SpokenMessageBoxes : public platform::MessageBoxes {
public:
    SpokenMessageBoxes(platform::MessageBoxes &shown, Announcer &announcer)
        : shown_(shown), announcer_(announcer) {}
    void show_message(const QString &text) override;
    void show_error(const QString &text) override;

private:
    platform::MessageBoxes &shown_;
    Announcer &announcer_;
};
