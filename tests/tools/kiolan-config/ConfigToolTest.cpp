/*
 * Runs the built kiolan-config program as a child process against a WorkingFolder, and checks what
 * it writes by reading it back with the client's own readers. The cases cover the db command with
 * a password from a file or from standard input, the mac command, adapters and show. Parameterised
 * cases cover password line endings and bad arguments, each checked for its exit code and its
 * message, and for having written no file. Other checks make sure the password never appears in
 * the tool's output.
 */
#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FileContents.h"
#include "tests/support/WorkingFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace config_files;

namespace {

// exit_code stays -1 when the tool does not start, does not finish in 30 s or crashes.
struct ToolRun {
    int exit_code = -1;
    QString out, err;
};

// The real tool, as a deployment script runs it.
ToolRun kiolan_config(const QStringList &arguments, const QByteArray &input = {}) {
    QProcess process;
    process.start(KIOLAN_BINARY_DIR "/kiolan-config", arguments);
    if (!process.waitForStarted())
        return {};
    // The write channel is closed after the input, so a tool reading standard input sees its end
    // instead of waiting out the 30 s.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return {};
    // A crash gives -1, since its exit code means nothing.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class KiolanConfig : public ::testing::Test {
protected:
    // A file outside the working folder, as the deployer keeps the password apart.
    QString password_file(const QByteArray &content) {
        // elsewhere is a separate temporary folder, so the password file is never inside the
        // working folder.
        const QString path = elsewhere.filePath("password");
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT works only in functions returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    // "-" as the password path makes the tool read standard input.
    QStringList db_command(const QString &password_path) {
        return {"--dir",           folder.path(), "db",    "--name",          "kiolan",     "--host",
                "db.espace.local", "--user",      "kiosk", "--password-file", password_path};
    }

    WorkingFolder folder;
    QTemporaryDir elsewhere;
    FakePlatform fake;
};

struct PasswordSource {
    const char *label;
    QByteArray content; // of the file, or of standard input with from_stdin
    bool from_stdin;
    QString password;
};

class PasswordSources : public KiolanConfig, public ::testing::WithParamInterface<PasswordSource> {};

TEST_P(PasswordSources, DbWritesWhatTheReaderReadsBack) {
    const PasswordSource &source = GetParam();
    const ToolRun run = source.from_stdin ? kiolan_config(db_command("-"), source.content)
                                          : kiolan_config(db_command(password_file(source.content)));
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

    // The reader takes no folder, so it reads the current folder, which the WorkingFolder has set
    // to the tool's --dir.
    const std::optional<DbConfig> config = read_db_config();
    ASSERT_TRUE(config);
    EXPECT_EQ((QStringList{config->db_name, config->db_host, config->db_user}),
              (QStringList{"kiolan", "db.espace.local", "kiosk"}));
    EXPECT_EQ(config->db_password, source.password);
    // 0600: read and write for the owner only.
    EXPECT_EQ(file_mode(db_file_name), mode_t(0600));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordSources,
    ::testing::Values(PasswordSource{"file with line feed", "mot de passe\n", false, "mot de passe"},
                      PasswordSource{"file with CR LF", "s3cr3t\r\n", false, "s3cr3t"},
                      PasswordSource{"file without line end", "s3cr3t ", false, "s3cr3t "},
                      PasswordSource{"empty file", "", false, ""},
                      PasswordSource{"standard input", "from-stdin\n", true, "from-stdin"}),
    CaseLabelName());

TEST_F(KiolanConfig, MacIsStoredInTheFormTheAdaptersAreComparedIn) {
    fake.network.set_three_adapters();
    const QString second = FakeNetwork::three_mac_texts()[1];
    // The MAC is given in lower case with colons, and the tool must store it as second's own text.
    const ToolRun run = kiolan_config({"--dir", folder.path(), "mac", second.toLower().replace('-', ':')});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

    // second is one of the fake's three adapters, so the stored MAC is found on this machine.
    EXPECT_EQ(read_mac_config(fake.network), (StoredMac{second, StoredMac::Adapter::this_machine}));
}

TEST_F(KiolanConfig, AdaptersListsThisMachinesMacTextsInTheSystemsOrder) {
    QString expected;
    // The real LinuxNetwork, not the fake, because the tool runs as its own process on this
    // machine; one MAC per line.
    for (const QString &mac : adapter_mac_texts(platform::LinuxNetwork()))
        expected += mac + "\n";
    const ToolRun run = kiolan_config({"adapters"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, expected);
}

TEST_F(KiolanConfig, ShowTellsWhatIsStoredButNeverThePassword) {
    // ASSERT, since show would have nothing to tell if the write failed.
    ASSERT_TRUE(write_db_config({"kiolan", "db.espace.local", "kiosk", "Tr3s-secret"}));
    write_mac_config("00-1A-2B-3C-4D-5E");

    const ToolRun run = kiolan_config({"--dir", folder.path(), "show"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    for (const char *line :
         {"Database name: kiolan", "Database host: db.espace.local", "Database user: kiosk",
          "Database password: stored", "MAC address: 00-1A-2B-3C-4D-5E"})
        EXPECT_TRUE(run.out.contains(line)) << line << "\n" << run.out.toStdString();
    // Part of the password is looked for in both streams.
    EXPECT_FALSE(run.out.contains("Tr3s") || run.err.contains("Tr3s"));
}

TEST_F(KiolanConfig, ShowOfAnEmptyFolderSaysNothingIsStored) {
    const ToolRun run = kiolan_config({"--dir", folder.path(), "show"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Database settings: not stored")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("MAC address: not stored")) << run.out.toStdString();
}

struct BadInput {
    const char *label;
    // "{dir}" stands for the working folder, "{password}" for a file holding a storable password.
    QStringList arguments;
    int exit_code;
    const char *message;
};

class BadInputs : public KiolanConfig, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, AreRefusedWithAMessageAndWriteNothing) {
    QStringList arguments = GetParam().arguments;
    // "{password}" becomes a file holding "pwd", a password the tool accepts, so only the case's
    // own fault is tested.
    arguments.replaceInStrings("{dir}", folder.path()).replaceInStrings("{password}", password_file("pwd"));
    const ToolRun run = kiolan_config(arguments);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
    // The names are relative, so they are checked in the working folder the tool was pointed at.
    EXPECT_FALSE(QFile::exists(db_file_name));
    EXPECT_FALSE(QFile::exists(mac_file_name));
}

// The host is always "h", so each case varies only the name, the user or the password file.
QStringList db_with(const QString &name, const QString &user, const QString &password_file = "{password}") {
    return {"--dir", "{dir}",  "db", "--name",          name,         "--host",
            "h",     "--user", user, "--password-file", password_file};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    ::testing::Values(
        BadInput{"no command", {"--dir", "{dir}"}, 2, "no command given"},
        BadInput{"unknown command", {"--dir", "{dir}", "configure"}, 2, "unknown command 'configure'"},
        BadInput{"unknown option", {"--dir", "{dir}", "show", "--verbose"}, 2, "verbose"},
        BadInput{"missing option",
                 {"--dir", "{dir}", "db", "--name", "n", "--host", "h", "--password-file", "{password}"},
                 2,
                 "the db command needs --user"},
        BadInput{"option of another command",
                 {"--dir", "{dir}", "mac", "00-1A-2B-3C-4D-5E", "--name", "n"},
                 2,
                 "--name belongs to the db command"},
        BadInput{"unreadable password file", db_with("n", "u", "{dir}/no-such-file"), 1,
                 "cannot read the password file"},
        BadInput{"name too long", db_with(QString(125, 'n'), "u"), 1, "database name is refused"},
        BadInput{"accented user", db_with("n", u"utilisé"_qs), 1, "database user is refused"},
        BadInput{"mac missing", {"--dir", "{dir}", "mac"}, 2, "the mac command needs a MAC address"},
        BadInput{
            "mac with five pairs", {"--dir", "{dir}", "mac", "00-1A-2B-3C-4D"}, 2, "malformed MAC address"},
        BadInput{"mac with a non hex digit",
                 {"--dir", "{dir}", "mac", "00-1A-2B-3C-4D-5G"},
                 2,
                 "malformed MAC address"},
        BadInput{
            "mac without separators", {"--dir", "{dir}", "mac", "001A2B3C4D5E"}, 2, "malformed MAC address"},
        BadInput{"missing folder", {"--dir", "{dir}/missing", "show"}, 1, "cannot enter the folder"}),
    CaseLabelName());

TEST_F(KiolanConfig, RefusedPasswordIsNotEchoed) {
    // An accented password is refused, and neither stream may repeat any part of it.
    const ToolRun run = kiolan_config(db_command(password_file(u"mot-de-passe-à-accent"_qs.toUtf8())));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains("database password is refused")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("mot-de-passe") || run.out.contains("mot-de-passe"));
    EXPECT_FALSE(QFile::exists(db_file_name));
}

} // namespace
