#pragma once

#include <QStringList>
#include <QTextStream>

// relevo-publish, for whoever publishes updates: makes the signing key pair,
// signs an archive, and publishes a signed archive with its update description
// in the update server's kiolan/ folder. arguments start with the program name.
// Returns the exit status: 0 done, 1 the command could not be carried out,
// 2 the command line is wrong.
int run_publish_tool(const QStringList &arguments, QTextStream &out, QTextStream &err);
