// The connection speaks Windows-1252 (latin1): accented names and passwords
// cross it unchanged both ways, and passwords are hashed over those bytes.
#include "tests/database/DatabaseFixture.h"

#include "client/database/Md5.h"

#include <QCryptographicHash>

namespace {

struct AccentCase {
    const char *label;
    QString text;
    // The same text in Windows-1252, written out by hand.
    QByteArray bytes;
};

void PrintTo(const AccentCase &c, std::ostream *os) {
    *os << c.label;
}

const AccentCase accent_cases[] = {
    {"e_acute", "Hélène", QByteArray("H\xE9l\xE8ne")},
    {"a_grave", "voilà", QByteArray("voil\xE0")},
    {"c_cedilla", "François", QByteArray("Fran\xE7ois")},
    {"oe", "cœur",
     QByteArray("c\x9C"
                "ur")},
    {"euro", "5€", QByteArray("5\x80")},
    {"all", "éàçœ€", QByteArray("\xE9\xE0\xE7\x9C\x80")},
};

class Windows1252Test : public ConnectedDatabaseFixture, public ::testing::WithParamInterface<AccentCase> {};

TEST_P(Windows1252Test, WrittenTextIsStoredAsWindows1252) {
    const std::optional<std::int32_t> id = db.insert_with_id(
        "INSERT INTO `tab_user` (`id_user`, `login_user`) VALUES ('', '%s')", GetParam().text);
    ASSERT_TRUE(id.has_value());

    EXPECT_EQ(stored_hex("tab_user", "login_user", QString("`id_user`=%1").arg(*id)),
              GetParam().bytes.toHex().toUpper());
    EXPECT_EQ(
        server.value(QString("SELECT `login_user` FROM `tab_user` WHERE `id_user`=%1").arg(*id)).toString(),
        GetParam().text);
}

TEST_P(Windows1252Test, StoredTextReadsBackAndMatches) {
    server.exec(
        QString("INSERT INTO `tab_user` (`id_user`, `login_user`) VALUES (8, '%1')").arg(GetParam().text));

    const RowAnswer by_id = db.first_row("SELECT `login_user` FROM `tab_user` WHERE `id_user`='%d'", 8);
    const RowAnswer by_name =
        db.first_row("SELECT `id_user` FROM `tab_user` WHERE `login_user`= '%s'", GetParam().text);

    ASSERT_TRUE(by_id.has_row());
    EXPECT_EQ(by_id->text("login_user"), GetParam().text);
    ASSERT_TRUE(by_name.has_row());
    EXPECT_EQ(by_name->integer("id_user"), 8);
}

TEST_P(Windows1252Test, PasswordDigestIsOverWindows1252Bytes) {
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(GetParam().bytes, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(md5_hex(GetParam().text), expected);

    // The accounts table holds that digest: the server hashes the latin1 bytes of the password.
    server.exec(QString("INSERT INTO `tab_user` (`id_user`, `login_user`, `pass_user`) "
                        "VALUES (6, 'lea', MD5(CONVERT('%1' USING latin1)))")
                    .arg(GetParam().text));
    const RowAnswer row =
        db.first_row("SELECT `id_user` FROM `tab_user` WHERE `login_user`= '%s' AND `pass_user`= '%s' "
                     "LIMIT 0,1",
                     QString("lea"), md5_hex(GetParam().text));
    ASSERT_TRUE(row.has_row());
    EXPECT_EQ(row->integer("id_user"), 6);
}

INSTANTIATE_TEST_SUITE_P(Accents, Windows1252Test, ::testing::ValuesIn(accent_cases), CaseLabelName());

using StatementTextTest = ConnectedDatabaseFixture;

// Text written in a template itself is UTF-8 source text and reaches the server as Windows-1252 too.
TEST_F(StatementTextTest, AccentedTemplateTextIsConverted) {
    EXPECT_TRUE(db.write("INSERT INTO `tab_config` VALUES ('', 'Médiathèque %s', '0')", QString("Zoé")));
    EXPECT_EQ(server.value("SELECT `nom_espace` FROM `tab_config`").toString(), "Médiathèque Zoé");
}

// The server's error text comes in the connection's Windows-1252 as well; € and œ
// have no byte in ISO 8859-1, so a Latin-1 reading of the text would not give them.
TEST_F(StatementTextTest, ServerErrorTextIsDecoded) {
    EXPECT_TRUE(db.first_row("SELECT `colonne_éœ€` FROM `tab_config`").failed());
    EXPECT_TRUE(db.last_error().contains("colonne_éœ€")) << db.last_error().toStdString();
}

// The seven strings of RFC 1321, appendix A.5.
struct DigestCase {
    const char *text;
    const char *digest;
};

void PrintTo(const DigestCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class Md5Test : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Md5Test, MatchesRfc1321) {
    EXPECT_EQ(md5_hex(GetParam().text), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5Test,
    ::testing::Values(DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
                      DigestCase{"a", "0cc175b9c0f1b6a831c399e269772661"},
                      DigestCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                      DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      DigestCase{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                      DigestCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                                 "d174ab98d277d9f5a5611c2c9f419d9f"},
                      DigestCase{
                          "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                          "57edf4a22be3c955ac49da2e2107b67a"}));

} // namespace
