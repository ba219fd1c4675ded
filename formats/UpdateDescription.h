#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The update description update.txt, which relevo-publish writes beside the
// archive it publishes and both the client's update check and relevo download:
// four lines in UTF-8, each ending with CR LF:
//
//   [update]
//   Published=<date, yyyy-mm-dd>
//   Version=<offered version>
//   Archive=<archive's file name, in the description's folder>
//
// Values are read back by the rule of platform/ValueFile.h, each from its own line.
constexpr const char *update_description_name = "update.txt";

// A description is a few short lines: a download of one stops here.
constexpr qint64 update_description_max_bytes = 64 * 1024;

struct UpdateDescription {
    QByteArray published;
    QByteArray version; // compared byte for byte with the client's
    QByteArray archive_name;
};

QByteArray update_description_bytes(const UpdateDescription &values);

// Reads a description: its first line is "[update]" (letter case aside). Only
// the first 49 bytes of the version count. Nothing when the file is missing,
// empty or has another first line; an empty archive name is the caller's to judge.
std::optional<UpdateDescription> read_update_description(const QString &path);
