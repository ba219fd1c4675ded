#pragma once

#include <QStringList>
#include <QTextStream>

// kiolan-config, for the people who deploy a room of workstations: writes and
// shows the two configuration files of a client's working folder. arguments
// start with the program name. Never prints the database password.
// Returns the exit status: 0 done, 1 the command could not be carried out,
// 2 the command line is wrong.
int run_config_tool(const QStringList &arguments, QTextStream &out, QTextStream &err);
