/*
 * Runs the publishing command line. run checks the command and its operand count, and any helper
 * that cannot go on throws ToolError. run_publish_tool turns that into a message, the usage text
 * for command-line errors, and the exit status. publish validates the values, loads the key and
 * passes the archive through the updater's extraction and removal-list checks. It then writes the
 * archive, its signature and update.txt, in that order.
 */
#include "updater/PublishTool.h"

#include "formats/UpdateDescription.h"
#include "updater/ArchiveExtraction.h"
#include "updater/ArchiveSignature.h"
#include "updater/RemovalList.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <optional>

namespace {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

const char *const usage_text =
    "Usage:\n"
    "  relevo-publish keygen KEY\n"
    "  relevo-publish public-key KEY\n"
    "  relevo-publish sign KEY ARCHIVE\n"
    "  relevo-publish publish KEY ARCHIVE VERSION FOLDER\n"
    "\n"
    "  keygen      writes a new Ed25519 private key to KEY (readable by its owner only;\n"
    "              an existing file is never replaced) and prints the kiolan.ini lines\n"
    "              that give the workstations its public key\n"
    "  public-key  prints those kiolan.ini lines again\n"
    "  sign        writes ARCHIVE.sig, the detached signature of ARCHIVE\n"
    "  publish     checks that ARCHIVE is a ZIP file the updater accepts, copies it into\n"
    "              FOLDER (the update server's kiolan/ folder) with its signature, then\n"
    "              writes FOLDER/update.txt offering VERSION; update.txt comes last, so\n"
    "              that no workstation sees an update before its archive\n"
    "\n"
    "Keep KEY off the update server and off the workstations.\n"
    "\n"
    "Exit status: 0 done, 1 the command could not be carried out, 2 the command line is wrong.\n";

// Thrown by the helpers to end the command at once; run_publish_tool prints message when it is not
// empty and adds the usage text for exit_usage.
struct ToolError {
    int exit_code;
    QString message;
};

QByteArray read_key(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolError{exit_failed, QString("cannot read the key %1").arg(path)};
    // At most 64 KiB is read, enough for a PEM key; whether it holds one is judged by
    // read_signing_keys.
    return file.read(64 * 1024);
}

SigningKeys keys_of(const QString &path) {
    const auto keys = read_signing_keys(read_key(path));
    if (!keys)
        throw ToolError{exit_failed, QString("%1 is not an Ed25519 private key in PEM").arg(path)};
    return *keys;
}

void print_settings(const SigningKeys &keys, QTextStream &out) {
    out << "[update]\nsigning_public_key=" << keys.public_key.toBase64() << "\n";
}

// Written aside and renamed, so that no one ever reads half a file.
void write_file(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {}) {
    QSaveFile file(path);
    // The && chain stops at the first failure, so commit runs only when the permissions, if any,
    // were set and every byte was written; an empty permission set skips setPermissions.
    const bool ok = file.open(QIODevice::WriteOnly) && (!permissions || file.setPermissions(permissions)) &&
                    file.write(content) == content.size() && file.commit();
    if (!ok)
        throw ToolError{exit_failed, QString("cannot write %1").arg(path)};
}

void keygen(const QString &path, QTextStream &out) {
    // isSymLink also refuses a link whose target is missing, which exists reports as absent, so
    // keygen never writes through a link.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw ToolError{exit_failed, QString("%1 exists; it is never replaced").arg(path)};
    const auto keys = generate_signing_keys();
    if (!keys)
        throw ToolError{exit_failed, "the key pair could not be made"};
    write_file(path, keys->private_key_pem, QFile::ReadOwner | QFile::WriteOwner);
    print_settings(*keys, out);
}

QByteArray signature_of(const QString &archive, const SigningKeys &keys) {
    const auto signature = sign_file(archive, keys.private_key_pem);
    if (!signature)
        throw ToolError{exit_failed, QString("cannot read %1").arg(archive)};
    return *signature;
}

// The updater's own checks, so that an archive it would refuse is never published.
void check_archive(const QString &archive) {
    // scratch and everything extracted into it are removed when it goes out of scope, on success
    // or on a throw.
    const QTemporaryDir scratch;
    QString problem =
        scratch.isValid() ? extract_update_archive(archive, scratch.path()) : "no temporary folder";
    // Reached only when extraction reported no problem; reading the list also checks each of its
    // names.
    if (problem.isEmpty())
        problem = read_removal_list(scratch.path()).problem;
    if (!problem.isEmpty())
        throw ToolError{exit_failed, QString("%1 would be refused: %2").arg(archive, problem)};
}

// A value of update.txt is read back as the text after the last "=" of its line.
void check_value(const QString &what, const QString &value) {
    // Counted in UTF-8 bytes: a 25-letter version made of two-byte letters is 50 bytes and
    // refused. An "=" would shift where the value starts, and a line break would split it over two
    // lines.
    if (value.isEmpty() || value.contains('=') || value.contains('\n') || value.contains('\r') ||
        value.toUtf8().size() > 49)
        throw ToolError{
            exit_usage,
            QString("the %1 \"%2\" must be 1 to 49 bytes without \"=\" or a line break").arg(what, value)};
}

void publish(const QString &key, const QString &archive, const QString &version, const QString &folder) {
    // Only the file name goes into update.txt, and the copy sits directly in FOLDER under that
    // name.
    const QString name = QFileInfo(archive).fileName();
    check_value("version", version);
    check_value("archive name", name);
    const SigningKeys keys = keys_of(key);
    check_archive(archive);
    QFile source(archive);
    if (!source.open(QIODevice::ReadOnly))
        throw ToolError{exit_failed, QString("cannot read %1").arg(archive)};
    if (!QDir().mkpath(folder))
        throw ToolError{exit_failed, QString("cannot make the folder %1").arg(folder)};
    const QDir target(folder);
    write_file(target.filePath(name), source.readAll());
    // The signature is made from the copy already in FOLDER, so it covers the very bytes
    // published.
    write_file(target.filePath(name + ".sig"), signature_of(target.filePath(name), keys));
    // update.txt goes last; its values are today's date in ISO form, the version and the archive's
    // file name.
    write_file(target.filePath(update_description_name),
               update_description_bytes(
                   {QDate::currentDate().toString(Qt::ISODate).toUtf8(), version.toUtf8(), name.toUtf8()}));
}

int run(const QStringList &operands, QTextStream &out) {
    const QString command = operands.value(0);
    // count excludes the command itself: publish needs 4 operands, 5 in all.
    const auto expect = [&](qsizetype count) {
        if (operands.size() != count + 1)
            throw ToolError{exit_usage, QString()};
    };
    if (command == "keygen") {
        expect(1);
        keygen(operands[1], out);
    } else if (command == "public-key") {
        expect(1);
        print_settings(keys_of(operands[1]), out);
    } else if (command == "sign") {
        expect(2);
        write_file(operands[2] + ".sig", signature_of(operands[2], keys_of(operands[1])));
    } else if (command == "publish") {
        expect(4);
        publish(operands[1], operands[2], operands[3], operands[4]);
    } else {
        // Also reached with no operands at all, since value(0) then gives an empty command.
        throw ToolError{exit_usage, QString()};
    }
    return 0;
}

} // namespace

int run_publish_tool(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    try {
        // mid(1) drops the program name, so operands[0] is the command.
        return run(arguments.mid(1), out);
    } catch (const ToolError &error) {
        if (!error.message.isEmpty())
            err << "relevo-publish: " << error.message << "\n";
        if (error.exit_code == exit_usage)
            err << usage_text;
        return error.exit_code;
    }
}
