/*
 * Passes the command-line arguments and both output streams to run_publish_tool, returning its
 * result.
 */
#include "updater/PublishTool.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return run_publish_tool(QCoreApplication::arguments(), out, err);
}
