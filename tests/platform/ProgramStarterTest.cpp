// The detached start of another program, as the client starts its updater.
#include "platform/ProgramStarter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Waits for a file that another process writes, within a bounded time.
QByteArray wait_for_content(const QString &path) {
    // Rereads the file every 20 ms for up to 10 seconds. Only content that ends in a newline
    // counts, so a half-written file is never returned. An empty array means nothing complete
    // arrived in time.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            if (content.endsWith('\n'))
                return content;
        }
        QThread::msleep(20);
    }
    return {};
}

TEST(ProgramStarterTest, StartsTheProgramInTheGivenFolderWithoutWaitingForIt) {
    QTemporaryDir program_folder, working_folder;
    const QString program = program_folder.filePath("relevo");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a .part name and then renames it, so started.txt only ever appears
    // whole. pwd records the folder the program was started in.
    script.write("#!/bin/sh\npwd > started.txt.part && mv started.txt.part started.txt\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    platform::DetachedProgramStarter starter;
    ASSERT_TRUE(starter.start(program, working_folder.path()));
    // Compared with the canonical form of the working folder, followed by the newline that pwd
    // writes.
    EXPECT_EQ(wait_for_content(working_folder.filePath("started.txt")),
              QDir(working_folder.path()).canonicalPath().toUtf8() + "\n");
}

TEST(ProgramStarterTest, AMissingProgramIsNotStarted) {
    QTemporaryDir folder;
    platform::DetachedProgramStarter starter;
    // Nothing was ever written at that path, so start must report failure.
    EXPECT_FALSE(starter.start(folder.filePath("relevo"), folder.path()));
}

} // namespace
