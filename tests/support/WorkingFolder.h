#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh temporary folder made the working folder for the life of the
// object, as the client's folder is on a workstation.
class WorkingFolder {
public:
    WorkingFolder();
    ~WorkingFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }

    // Writes the database configuration file pointing at the test database.
    void bind_test_database() const;
    // Writes a kiolan.ini that sets the suite's connection mode, for the client program.
    void write_connection_mode() const;

private:
    QTemporaryDir dir_;
    QString previous_;
};
