/*
 * Checks the Linux network routines against what the system itself reports, then checks the
 * adapter-MAC and host-identity routines against a fake platform. The real-system tests compare
 * platform::LinuxNetwork's adapters, IPv4 addresses, host name and name resolution with
 * /sys/class/net, with the output of `ip -4 -o addr show` read through a forked child, and with
 * /proc/sys/kernel/hostname. The fake-platform tests get a fresh FakePlatform per test through the
 * Routines fixture. Each case first rearranges fake.network and only then calls adapter_mac_texts
 * or get_host_identity. The host-identity cases expect an address to be taken first from the
 * adapter whose MAC text is the bound one, then from the resolved host name, then from another
 * adapter.
 */
#include "client/configuration/NetworkIdentity.h"
#include "platform/Network.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <functional>

namespace {

// Trimmed to drop the kernel's trailing newline. A file that cannot be opened gives an empty
// array, so a missing attribute makes the comparisons below fail rather than raise.
QByteArray sys_value(const QString &interface, const char *name) {
    QFile file(QString("/sys/class/net/%1/%2").arg(interface, name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Interface name -> hardware address as the kernel shows it ("02:fc:00:00:00:01"),
// for the interfaces with a 6-byte address that are not loopback.
QMap<QString, QString> adapters_in_sys() {
    QMap<QString, QString> found;
    for (const QString &interface : QDir("/sys/class/net").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The kernel writes flags in hexadecimal with a 0x prefix, which toUInt with base 16
        // accepts. An unreadable file reads as 0 and counts as not loopback.
        const bool loopback = sys_value(interface, "flags").toUInt(nullptr, 16) & IFF_LOOPBACK;
        // Compared as text, so an unreadable addr_len, which is empty, leaves the interface out.
        if (sys_value(interface, "addr_len") == "6" && !loopback)
            found.insert(interface, QString::fromLatin1(sys_value(interface, "address")));
    }
    return found;
}

TEST(LinuxNetwork, AdaptersAreTheSystemsInterfacesWithASixByteAddressExceptLoopback) {
    QMap<QString, QString> listed;
    // Both sides are keyed by interface name, so listing order does not matter, but a missing or
    // extra interface makes the maps differ.
    for (const auto &adapter : platform::LinuxNetwork().adapters()) {
        const auto &a = adapter.hardware_address;
        // Formatted in lower case with two digits per byte to match the kernel's text: bytes 0x00
        // 0x1A 0x2B 0x3C 0x4D 0x5E give "00:1a:2b:3c:4d:5e".
        listed.insert(adapter.name,
                      QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", a[0], a[1], a[2], a[3], a[4], a[5]));
    }
    EXPECT_EQ(listed, adapters_in_sys());
}

// What a program writes on its standard output. Started with fork and exec
// rather than QProcess, whose way of starting a child ThreadSanitizer does not
// follow: it would then report races on the database worker's queue that the
// worker's mutex guards.
QByteArray output_of(const std::vector<std::string> &command) {
    // If the pipe cannot be made, the result is empty output.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return {};
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // In the child, standard output is moved onto the pipe's write end and both original ends are
    // closed before exec. If exec fails, _exit(127), the status shells use for a command not
    // found, leaves without running the parent's exit handlers.
    if (child == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    QByteArray output;
    char buffer[4096];
    // End of file arrives only once every write end is closed, which is why the parent closed its
    // own copy first. Otherwise this loop would block after the child exits.
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        // A read interrupted by a signal is retried. Any other error ends the loop with what was
        // read so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        output.append(buffer, got);
    }
    ::close(pipe_fds[0]);
    // When fork fails, child is -1 and there is no child to reap. The read above then sees end of
    // file at once, so the result is empty.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return output;
}

// The first IPv4 address of an interface as iproute2 lists it; empty when none.
QString first_ipv4_by_ip_tool(const QString &interface) {
    const QList<QByteArray> words =
        output_of({"ip", "-4", "-o", "addr", "show", "dev", interface.toStdString()})
            .split('\n')
            .first()
            .simplified()
            .split(' ');
    // An interface without IPv4 gives empty output, so no "inet" is found and the result is an
    // empty string.
    const qsizetype inet = words.indexOf("inet");
    return inet >= 0 && inet + 1 < words.size() ? QString::fromLatin1(words[inet + 1].split('/').first())
                                                : QString();
}

TEST(LinuxNetwork, EachAdapterCarriesItsFirstIpv4Address) {
    // The adapter's name is streamed so that a failure says which one differed.
    for (const auto &adapter : platform::LinuxNetwork().adapters())
        EXPECT_EQ(adapter.ipv4, first_ipv4_by_ip_tool(adapter.name)) << adapter.name.toStdString();
}

TEST(LinuxNetwork, HostNameIsTheKernels) {
    QFile kernel("/proc/sys/kernel/hostname");
    ASSERT_TRUE(kernel.open(QIODevice::ReadOnly));
    // The kernel's file ends with a newline, trimmed before comparing.
    EXPECT_EQ(platform::LinuxNetwork().host_name(), QString::fromLocal8Bit(kernel.readAll().trimmed()));
}

// A host to resolve and the expected answer; nullopt when it must not resolve.
struct Resolution {
    const char *host;
    std::optional<QString> ipv4;
};

class LinuxResolution : public ::testing::TestWithParam<Resolution> {};

TEST_P(LinuxResolution, GivesTheFirstIpv4AddressAsDottedText) {
    EXPECT_EQ(platform::LinuxNetwork().ipv4_address(GetParam().host), GetParam().ipv4);
}

// A name from the local hosts table, a dotted address that comes back unchanged, and a name under
// the reserved .invalid domain, which never resolves.
INSTANTIATE_TEST_SUITE_P(Cases, LinuxResolution,
                         ::testing::Values(Resolution{"localhost", "127.0.0.1"},
                                           Resolution{"10.20.30.40", "10.20.30.40"},
                                           Resolution{"poste.invalid", std::nullopt}));

// The routine gives upper-case, hyphen-joined texts while the kernel gives lower-case,
// colon-joined ones, so the kernel's texts are converted. Both lists are sorted so that order is
// ignored.
TEST(NetworkIdentity, RealPlatformListsTheSystemsAdaptersAsMacTexts) {
    QStringList from_routines = adapter_mac_texts(platform::LinuxNetwork());
    QStringList from_sys = adapters_in_sys().values();
    for (QString &mac : from_sys)
        mac = mac.toUpper().replace(':', '-');
    from_routines.sort();
    from_sys.sort();
    EXPECT_EQ(from_routines, from_sys);
}

class Routines : public ::testing::Test {
protected:
    FakePlatform fake;
};

struct MacCase {
    std::array<std::uint8_t, 6> address;
    const char *text;
};

class MacTexts : public Routines, public ::testing::WithParamInterface<MacCase> {};

// The adapters are cleared first so that the one added is the only text expected.
TEST_P(MacTexts, AreSixUpperCaseZeroPaddedPairsJoinedByHyphens) {
    fake.network.set_no_adapter();
    fake.network.add_adapter("eth0", GetParam().address);
    EXPECT_EQ(adapter_mac_texts(fake.network), QStringList{GetParam().text});
}

// The cases cover mixed digits and letters, lower-case input that must come out upper case with
// zero padding, and the extreme byte values.
INSTANTIATE_TEST_SUITE_P(Cases, MacTexts,
                         ::testing::Values(MacCase{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00-1A-2B-3C-4D-5E"},
                                           MacCase{{0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f}, "0A-0B-0C-0D-0E-0F"},
                                           MacCase{{0xff, 0xfe, 0x80, 0x7f, 0x01, 0x00},
                                                   "FF-FE-80-7F-01-00"}));

// The texts are compared unsorted, so the order in which the fake lists its adapters must be kept.
TEST_F(Routines, ThreeAdaptersGiveTheirTextsInTheSystemsOrder) {
    fake.network.set_three_adapters();
    EXPECT_EQ(adapter_mac_texts(fake.network), FakeNetwork::three_mac_texts());
}

TEST_F(Routines, NoAdapterGivesNoText) {
    fake.network.set_no_adapter();
    EXPECT_EQ(adapter_mac_texts(fake.network), QStringList());
}

struct HostCase {
    const char *label;
    std::function<void(FakeNetwork &)> arrange;
    QString ipv4, host_name;
    bool failed;
};

class HostIdentities : public Routines, public ::testing::WithParamInterface<HostCase> {};

// Every case binds the identity to the MAC text "00-1A-2B-3C-4D-5E", which the arranged adapters
// match or not.
TEST_P(HostIdentities, GiveBothTextsOrSayWhichFailed) {
    GetParam().arrange(fake.network);
    const HostIdentity identity = get_host_identity(fake.network, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(identity.adresse_ip, GetParam().ipv4);
    EXPECT_EQ(identity.nom_hote, GetParam().host_name);
    EXPECT_EQ(identity.failed, GetParam().failed);
}

// 120 characters; the expected host name is cut to its first 99.
const QString long_name = QString(120, 'p');

INSTANTIATE_TEST_SUITE_P(
    Cases, HostIdentities,
    ::testing::Values(HostCase{"resolves", [](FakeNetwork &) {}, "192.168.1.21", "poste-01", false},
                      HostCase{"does not resolve", [](FakeNetwork &n) { n.set_unresolvable_host(); }, "",
                               "poste-01", true},
                      HostCase{"no host name", [](FakeNetwork &n) { n.hostname.reset(); }, "", "", true},
                      HostCase{"name longer than its field",
                               [](FakeNetwork &n) {
                                   n.hostname = long_name;
                                   // The full name is mapped, so resolution uses the untruncated
                                   // name and gives 10.0.0.7.
                                   n.ipv4_by_host = {{long_name, "10.0.0.7"}};
                               },
                               "10.0.0.7", long_name.left(99), false},
                      // The bound adapter's own address comes first: a host name that resolves to
                      // 127.0.1.1, or not at all, says nothing of where the workstation is.
                      HostCase{"bound adapter with an address",
                               [](FakeNetwork &n) {
                                   n.adapter_list.clear();
                                   n.add_adapter("eth1", {0x3C, 0x97, 0x0E, 0x12, 0xAB, 0xCD}, "10.1.1.1");
                                   n.add_adapter("eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "10.1.1.2");
                                   n.set_unresolvable_host();
                               },
                               "10.1.1.2", "poste-01", false},
                      HostCase{"name unresolved, another adapter's address",
                               [](FakeNetwork &n) {
                                   // The name does not resolve, so eth1's address fills in and
                                   // failed stays false.
                                   n.add_adapter("eth1", {0x3C, 0x97, 0x0E, 0x12, 0xAB, 0xCD}, "10.1.1.1");
                                   n.set_unresolvable_host();
                               },
                               "10.1.1.1", "poste-01", false},
                      HostCase{"another adapter's address only",
                               [](FakeNetwork &n) {
                                   n.add_adapter("eth1", {0x3C, 0x97, 0x0E, 0x12, 0xAB, 0xCD}, "10.1.1.1");
                               },
                               "192.168.1.21", "poste-01", false}),
    CaseLabelName());

} // namespace
