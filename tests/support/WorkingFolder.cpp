#include "tests/support/WorkingFolder.h"

#include "client/database/ConfigFiles.h"
#include "tests/support/TestDatabase.h"

#include <QDir>

WorkingFolder::WorkingFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

WorkingFolder::~WorkingFolder() {
    QDir::setCurrent(previous_);
}

void WorkingFolder::bind_test_database() const {
    const TestDatabase &db = TestDatabase::instance();
    write_db_config({db.name(), db.host(), db.user(), db.password()});
}
