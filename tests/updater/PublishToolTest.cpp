/*
 * Runs the relevo-publish program from the build folder as a child process and checks its keygen,
 * public-key, sign and publish commands against the updater's own readers: signature_matches for
 * an archive's signature and read_update_offer for the update.txt it writes. It also checks that
 * the tool refuses archives, keys and versions the updater would refuse, with exit code 1 for
 * refused input and 2 for a usage error, and that keys and signatures made by the openssl command
 * are interchangeable with its own. Each test works in its own temporary folder.
 */
#include "tests/updater/UpdateArchive.h"
#include "updater/ArchiveSignature.h"
#include "updater/UpdateOffer.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran {
    int exit_code = -1;
    QString out;
    QString err;
};

// relevo-publish run as its publisher runs it.
class PublishToolTest : public ::testing::Test {
protected:
    static Ran run(const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
        // A crashed run gives -1, so it is never mistaken for an exit code the tool returns.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    static Ran publish_tool(const QStringList &arguments) {
        return run(KIOLAN_BINARY_DIR "/relevo-publish", arguments);
    }

    // The public key of the kiolan.ini lines relevo-publish printed.
    static QByteArray public_key_of(const QString &printed) {
        // The whole output must be exactly these two lines; the key is the Base64 of the raw
        // public key, 32 bytes as checked below.
        static const QRegularExpression line("^\\[update\\]\nsigning_public_key=([A-Za-z0-9+/=]+)\n$");
        const auto match = line.match(printed);
        // Any other output gives an empty key, which fails the size and equality checks that
        // follow.
        return match.hasMatch() ? QByteArray::fromBase64(match.captured(1).toLatin1()) : QByteArray();
    }

    QString file(const QString &name) const { return scratch.filePath(name); }

    void write(const QString &name, const QByteArray &content) const {
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    QByteArray read(const QString &name) const {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir scratch;
};

TEST_F(PublishToolTest, PublishesASignedArchiveThatTheUpdaterAccepts) {
    const Ran keygen = publish_tool({"keygen", file("signing.pem")});
    ASSERT_EQ(keygen.exit_code, 0) << keygen.err.toStdString();
    const QByteArray public_key = public_key_of(keygen.out);
    ASSERT_EQ(public_key.size(), 32) << keygen.out.toStdString();
    // No permission bit for group or others may be set on the private key file.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(file("signing.pem")).permissions() & others);
    EXPECT_EQ(public_key_of(publish_tool({"public-key", file("signing.pem")}).out), public_key);
    // keygen refuses a key file that already exists and exits 1 instead of overwriting it.
    EXPECT_EQ(publish_tool({"keygen", file("signing.pem")}).exit_code, 1) << "a key was replaced";

    const QByteArray archive = make_archive(ZipWriter::zip_tool, {file_entry("kiolan", "new\n", true)});
    write("kiolan-1.4.0.zip", archive);
    // publish takes the key, the archive, the version and the output folder; it copies the archive
    // unchanged, writes its signature beside it with ".sig" appended, and writes update.txt.
    const Ran published = publish_tool(
        {"publish", file("signing.pem"), file("kiolan-1.4.0.zip"), "1.4.0", file("server/kiolan")});
    ASSERT_EQ(published.exit_code, 0) << published.err.toStdString();

    EXPECT_EQ(read("server/kiolan/kiolan-1.4.0.zip"), archive);
    EXPECT_TRUE(signature_matches(file("server/kiolan/kiolan-1.4.0.zip"),
                                  file("server/kiolan/kiolan-1.4.0.zip.sig"), public_key));
    // Published holds the current date in ISO form, then come Version and Archive, each line
    // ending in CRLF.
    EXPECT_EQ(read("server/kiolan/update.txt"),
              "[update]\r\nPublished=" + QDate::currentDate().toString(Qt::ISODate).toUtf8() +
                  "\r\nVersion=1.4.0\r\nArchive=kiolan-1.4.0.zip\r\n");
    // The archive and signature URLs are taken relative to the folder of the update.txt URL, so
    // its host and port carry over.
    const auto offer =
        read_update_offer(file("server/kiolan/update.txt"), "http://updates.example:8080/kiolan/update.txt");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->offered_version, "1.4.0");
    EXPECT_EQ(offer->archive_url, "http://updates.example:8080/kiolan/kiolan-1.4.0.zip");
    EXPECT_EQ(offer->signature_url, "http://updates.example:8080/kiolan/kiolan-1.4.0.zip.sig");
}

TEST_F(PublishToolTest, RefusesWhatTheUpdaterWouldRefuse) {
    ASSERT_EQ(publish_tool({"keygen", file("signing.pem")}).exit_code, 0);
    // This archive holds an entry named "../x" beside a normal one; the refusal message must name
    // it.
    write("escaping.zip", make_archive(ZipWriter::python_zipfile,
                                       {file_entry("kiolan", "new\n"), file_entry("../x", "out\n")}));
    // An archive whose removemaj.txt lists "../x" is refused as well.
    write("listing.zip", make_archive(ZipWriter::zip_tool, {file_entry("removemaj.txt", "../x\n")}));
    write("good.zip", make_archive(ZipWriter::zip_tool, {file_entry("kiolan", "new\n")}));

    const Ran escaping =
        publish_tool({"publish", file("signing.pem"), file("escaping.zip"), "1.4.0", file("out")});
    EXPECT_EQ(escaping.exit_code, 1);
    EXPECT_TRUE(escaping.err.contains("Chemin refusé dans l'archive : ../x")) << escaping.err.toStdString();
    EXPECT_EQ(
        publish_tool({"publish", file("signing.pem"), file("listing.zip"), "1.4.0", file("out")}).exit_code,
        1);
    // A version holding '=' is a usage error, exit code 2, distinct from the 1 of a refused input.
    EXPECT_EQ(publish_tool({"publish", file("signing.pem"), file("good.zip"), "build=1.4.0", file("out")})
                  .exit_code,
              2);
    // Passing the archive where the key belongs makes loading the key fail, exit code 1.
    EXPECT_EQ(publish_tool({"publish", file("good.zip"), file("good.zip"), "1.4.0", file("out")}).exit_code,
              1);
    // None of the refused runs leaves an update.txt in the output folder.
    EXPECT_FALSE(QFileInfo::exists(file("out/update.txt")));
    EXPECT_EQ(publish_tool({"frobnicate"}).exit_code, 2);
}

// The signature format is OpenSSL's own: a key and a signature made with the
// openssl command verify as relevo-publish's do.
TEST_F(PublishToolTest, AKeyAndASignatureMadeByTheOpensslCommandVerify) {
    write("kiolan-1.4.0.zip", make_archive(ZipWriter::zip_tool, {file_entry("kiolan", "new\n")}));
    // "-rawin" signs the file's bytes as they are, so the signature covers the whole archive.
    ASSERT_EQ(run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", file("openssl.pem")}).exit_code, 0);
    ASSERT_EQ(run("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", file("openssl.pem"), "-in",
                              file("kiolan-1.4.0.zip"), "-out", file("kiolan-1.4.0.zip.sig")})
                  .exit_code,
              0);
    const QByteArray public_key = public_key_of(publish_tool({"public-key", file("openssl.pem")}).out);
    EXPECT_TRUE(signature_matches(file("kiolan-1.4.0.zip"), file("kiolan-1.4.0.zip.sig"), public_key));

    // The tool's sign command, with the same key, writes its own signature to the same ".sig"
    // path, and that one verifies with the same public key too.
    ASSERT_EQ(publish_tool({"sign", file("openssl.pem"), file("kiolan-1.4.0.zip")}).exit_code, 0);
    EXPECT_TRUE(signature_matches(file("kiolan-1.4.0.zip"), file("kiolan-1.4.0.zip.sig"), public_key));
}

} // namespace
