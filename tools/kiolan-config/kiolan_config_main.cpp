/*
 * Runs kiolan-config on the process's arguments with standard output and error, returning its exit
 * status.
 */
#include "tools/kiolan-config/ConfigTool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return run_config_tool(QCoreApplication::arguments(), out, err);
}
