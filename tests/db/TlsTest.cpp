// With TLS required, the client connects only encrypted to a server whose
// certificate verifies against the authority it was given; the private test
// server has a certificate of its own authority (scripts/db-server.sh).
#include "tests/db/ClientAccountFixture.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

enum class Authority { servers, another, system };

struct TlsCase {
    const char *label;
    bool required;
    Authority authority;
    bool connects;
};

void PrintTo(const TlsCase &c, std::ostream *os) {
    *os << c.label;
}

const TlsCase tls_cases[] = {
    {"required_with_the_servers_authority", true, Authority::servers, true},
    {"required_with_another_authority", true, Authority::another, false},
    {"required_with_the_systems_authorities", true, Authority::system, false},
    {"off", false, Authority::system, true},
};

class TlsTest : public ClientAccountFixture, public ::testing::WithParamInterface<TlsCase> {
protected:
    // A self-signed authority of the test's own, which signed nothing the server has.
    QString another_authority() {
        const QString path = other_.filePath("ca.pem");
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=another authority", "-keyout", other_.filePath("ca-key.pem"), "-out", path});
        EXPECT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
            << openssl.readAllStandardError().toStdString();
        return path;
    }

    DatabaseSettings settings_for(const TlsCase &c) {
        DatabaseSettings settings = test_database_settings();
        settings.tls_required = c.required;
        if (c.authority == Authority::servers)
            settings.tls_ca = server.tls_ca();
        else if (c.authority == Authority::another)
            settings.tls_ca = another_authority();
        return settings;
    }

    QTemporaryDir other_;
};

TEST_P(TlsTest, ConnectsEncryptedOnlyToAVerifiedServer) {
    const TlsCase &c = GetParam();
    ASSERT_FALSE(server.tls_ca().isEmpty())
        << "the test server's authority is unknown: KIOLAN_TEST_DB_TLS_CA";
    Database client(settings_for(c));
    const ScopedConnection connection(client);

    ASSERT_EQ(connection.connected(), c.connects) << client.last_error().toStdString();
    if (!c.connects) {
        EXPECT_TRUE(client.last_error().contains("certificate", Qt::CaseInsensitive))
            << client.last_error().toStdString();
        return;
    }
    const RowAnswer cipher = client.first_row("SHOW STATUS LIKE 'Ssl_cipher'");
    ASSERT_TRUE(cipher.has_row()) << client.last_error().toStdString();
    if (c.required) {
        EXPECT_FALSE(cipher->text("Value").isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, TlsTest, ::testing::ValuesIn(tls_cases), CaseLabelName());

} // namespace
