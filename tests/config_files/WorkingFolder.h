#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

// A fresh temporary folder made the working folder for the lifetime of the
// object: the configuration files are opened by bare name in the working folder.
class WorkingFolder {
public:
    WorkingFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    QString path() const { return dir_.path(); }
    QString file_path(const QString &name) const { return dir_.filePath(name); }
    bool exists(const QString &name) const { return QFile::exists(file_path(name)); }

    QByteArray contents(const QString &name) const {
        QFile file(file_path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &content) const {
        QFile file(file_path(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
    // Permission bits as the system holds them (QFile maps them through its own flags).
    mode_t mode(const QString &name) const {
        struct stat info {};
        return ::stat(QFile::encodeName(file_path(name)).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

private:
    QString previous_;
    QTemporaryDir dir_;
};
