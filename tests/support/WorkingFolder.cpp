/*
 * Makes a temporary folder the process's current folder while the object lives, restoring the
 * previous one at destruction. It also writes the client's configuration files into that folder.
 */
#include "tests/support/WorkingFolder.h"

#include "client/configuration/ConfigFiles.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

// dir_ is declared before previous_, so the folder exists before the working folder moves to it.
WorkingFolder::WorkingFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

WorkingFolder::~WorkingFolder() {
    QDir::setCurrent(previous_);
}

void WorkingFolder::bind_test_database() const {
    const TestDatabase &db = TestDatabase::instance();
    // The client gets the workstation account, not the admin one, so it runs with only the rights
    // granted to that account.
    write_db_config({db.name(), db.host(), db.user(), db.password()});
}

// The two texts match the words that suite_keeps_connection accepts from the environment.
void WorkingFolder::write_connection_mode() const {
    QFile ini(file("kiolan.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write kiolan.ini in the working folder");
    ini.write(suite_keeps_connection() ? "[database]\nconnection=kept\n"
                                       : "[database]\nconnection=per_work\n");
}
