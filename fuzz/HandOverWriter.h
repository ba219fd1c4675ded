#pragma once

#include <QString>

// The client's writer of the hand-over file, apart: its header and the
// updater's name the file alike.
namespace fuzz {
void write_hand_over(const QString &app_dir, const QString &version, const QString &db_host);
}
