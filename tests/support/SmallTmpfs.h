#pragma once

#include <QString>

// A small tmpfs mounted on a folder for the life of the object, where a test
// can fill the disk. Only root can mount one: mounted() tells whether it is.
// The working folder, if inside it, is moved out before it is unmounted.
class SmallTmpfs {
public:
    SmallTmpfs(const QString &path, int kilobytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return path_; }
    QString file(const QString &name) const { return path_ + '/' + name; }
    // Writes a filler file until no byte more fits.
    void fill_up() const;

private:
    QString path_;
    bool mounted_ = false;
};
