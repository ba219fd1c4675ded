/*
 * Checks what platform::LocalSettings::load() returns for each group of INI keys: desktop and
 * power commands, timeouts, the update key and archive bounds, TLS, display, speech, database
 * connection, hosts and port, and visitor limits. Each test builds a WorkingFolder, may write the
 * INI file with write_ini, calls load() and compares fields. Parameterised suites use one case
 * struct per group, a PrintTo that prints only the label, and CaseLabelName for instance names. A
 * refused value is expected to leave its field at the default and add one entry to
 * settings.problems naming the section/key and, in most groups, the value.
 */
#include "platform/LocalSettings.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes the kiolan.ini of the working folder.
void write_ini(const WorkingFolder &folder, const QByteArray &content) {
    // The path is folder.file() joined with the name LocalSettings exposes, so the test writes the
    // same file these tests expect load() to read.
    QFile ini(folder.file(platform::LocalSettings::file_name));
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test still goes
    // on to call load().
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The bytes go out unchanged, with no text-mode line-ending translation, so each case controls
    // quoting, spaces and ';' exactly. QFile closes the file when ini leaves scope, before the
    // caller runs load().
    ini.write(content);
}

// No file is written, so every field checked here shows load()'s value for an absent key.
TEST(DesktopSettingsTest, AbsentKeysGiveNoShellAndTheSystemdPowerCommands) {
    WorkingFolder folder;
    const auto settings = platform::LocalSettings::load();
    EXPECT_TRUE(settings.desktop_shell_processes.isEmpty());
    EXPECT_TRUE(settings.desktop_shell_start_command.isEmpty());
    EXPECT_TRUE(settings.desktop_visitor_account.isEmpty());
    EXPECT_TRUE(settings.desktop_visitor_start_command.isEmpty());
    EXPECT_TRUE(settings.desktop_visitor_stop_command.isEmpty());
    EXPECT_TRUE(settings.desktop_reset_visitor_home_command.isEmpty());
    // The default of 30 is also what the refused command_timeout case later expects.
    EXPECT_EQ(settings.desktop_command_timeout, 30);
    EXPECT_EQ(settings.power_off_command, "systemctl poweroff");
    EXPECT_EQ(settings.reboot_command, "systemctl reboot");
    EXPECT_EQ(settings.log_off_command, "loginctl terminate-session ${XDG_SESSION_ID:-self}");
}

// Every [desktop] and [power] value shown here is taken as written, apart from the trimming and
// list splitting checked below.
TEST(DesktopSettingsTest, TheIniFileNamesTheShellAndItsCommands) {
    WorkingFolder folder;
    write_ini(folder,
              "[desktop]\n"
              "shell_processes=xfce4-panel, xfdesktop\n"
              "shell_start_command=xfce4-panel & xfdesktop &\n"
              "visitor_account= kiosk-visiteur \n"
              "visitor_start_command=xhost +SI:localuser:kiosk-visiteur && sudo -n -u kiosk-visiteur "
              "/usr/libexec/kiolan/kiolan-visitor-desktop &\n"
              "visitor_stop_command=sudo -n /usr/libexec/kiolan/kiolan-visitor-stop kiosk-visiteur\n"
              "reset_visitor_home_command=sudo -n /usr/libexec/kiolan/kiolan-visitor-reset kiosk-visiteur\n"
              "command_timeout=12\n"
              "[power]\n"
              "power_off_command=/usr/local/bin/halt-poste --now, --force\n"
              "reboot_command=\n");
    const auto settings = platform::LocalSettings::load();
    // shell_processes is a list: the value is split at the comma and the space before the second
    // name is dropped.
    EXPECT_EQ(settings.desktop_shell_processes, QStringList({"xfce4-panel", "xfdesktop"}));
    EXPECT_EQ(settings.desktop_shell_start_command, "xfce4-panel & xfdesktop &");
    // The account was written with a leading and a trailing space; both are trimmed.
    EXPECT_EQ(settings.desktop_visitor_account, "kiosk-visiteur");
    EXPECT_EQ(settings.desktop_visitor_start_command,
              "xhost +SI:localuser:kiosk-visiteur && sudo -n -u kiosk-visiteur "
              "/usr/libexec/kiolan/kiolan-visitor-desktop &");
    EXPECT_EQ(settings.desktop_visitor_stop_command,
              "sudo -n /usr/libexec/kiolan/kiolan-visitor-stop kiosk-visiteur");
    EXPECT_EQ(settings.desktop_reset_visitor_home_command,
              "sudo -n /usr/libexec/kiolan/kiolan-visitor-reset kiosk-visiteur");
    EXPECT_EQ(settings.desktop_command_timeout, 12);
    // A command key is read as one string, so the comma stays inside it rather than splitting the
    // value into a list as shell_processes does.
    EXPECT_EQ(settings.power_off_command, "/usr/local/bin/halt-poste --now, --force");
    // An empty reboot_command is kept empty and not replaced by the default; only an absent key
    // gives the systemctl command.
    EXPECT_EQ(settings.reboot_command, "");
    // The file has no log_off_command, so it keeps its default even though a [power] section is
    // present.
    EXPECT_EQ(settings.log_off_command, "loginctl terminate-session ${XDG_SESSION_ID:-self}");
}

// A command holding ';' or ',' is read whole between double quotes; written
// without them, the INI format would end it at the ';': it is refused by name
// and the default kept, rather than a shorter command run.
TEST(DesktopSettingsTest, CommandsWithSemicolonsAreReadWholeWhenQuotedAndRefusedOtherwise) {
    // The file mixes both forms of a ';' command in two sections, together with a comment line, so
    // the count and order of problems can be checked together.
    WorkingFolder folder;
    write_ini(folder,
              "[desktop]\n"
              "visitor_stop_command=\"sudo -n /usr/lib/kiolan/kiolan-visitor-stop v; echo done, ok\"\n"
              "reset_visitor_home_command=sudo -n reset v; rm -rf /tmp/x\n"
              "[power]\n"
              "reboot_command=\"systemctl reboot || { logger \\\"no reboot\\\"; exit 1; }\"\n"
              "; a comment line with = and ; in it\n"
              "power_off_command=systemctl poweroff ; stop here\n");
    const auto settings = platform::LocalSettings::load();
    // Inside double quotes both the ';' and the ',' are kept, and the quotes themselves are
    // removed.
    EXPECT_EQ(settings.desktop_visitor_stop_command,
              "sudo -n /usr/lib/kiolan/kiolan-visitor-stop v; echo done, ok");
    // The escaped quotes inside the quoted value come back as plain double quotes.
    EXPECT_EQ(settings.reboot_command, "systemctl reboot || { logger \"no reboot\"; exit 1; }");
    // This key's default is empty, so refusing the unquoted value leaves no command at all.
    EXPECT_EQ(settings.desktop_reset_visitor_home_command, "");
    // The default here happens to equal the text before the ';', so the field alone cannot show a
    // refusal; the problems checked below do.
    EXPECT_EQ(settings.power_off_command, "systemctl poweroff");
    // The line starting with ';' is a comment and adds no problem, so exactly two are expected.
    ASSERT_EQ(settings.problems.size(), 2);
    // problems[0] names the [desktop] key and problems[1] the [power] key, so the order of
    // problems is part of what is checked.
    EXPECT_TRUE(settings.problems[0].contains("desktop/reset_visitor_home_command holds a ';'"));
    EXPECT_TRUE(settings.problems[1].contains("power/power_off_command holds a ';'"));
}

// The defaults are 5 s to connect, 10 s to read, 10 s to write and 5 s to download, and absent
// keys log nothing.
TEST(TimeoutSettingsTest, AbsentKeysGiveTheDefaultsWithoutProblem) {
    WorkingFolder folder;
    const auto settings = platform::LocalSettings::load();
    EXPECT_EQ(settings.db_connect_timeout, 5);
    EXPECT_EQ(settings.db_read_timeout, 10);
    EXPECT_EQ(settings.db_write_timeout, 10);
    EXPECT_EQ(settings.download_timeout, 5);
    EXPECT_TRUE(settings.problems.isEmpty());
}

// One connect_timeout case: the raw text, the seconds expected back, and whether a problem is
// expected.
struct TimeoutCase {
    const char *label;
    const char *value; // as written after "connect_timeout="
    int seconds;       // what load gives: the value, or the default 5 when refused
    // True expects exactly one problem that names the key, the value and the range.
    bool refused;
};

// gtest calls PrintTo to show a parameter in failure output; printing only the label keeps that
// output short.
void PrintTo(const TimeoutCase &c, std::ostream *os) {
    *os << c.label;
}

class ConnectTimeoutValues : public ::testing::TestWithParam<TimeoutCase> {};

// The file holds only [database] connect_timeout, so any problem must come from that one key.
TEST_P(ConnectTimeoutValues, AreTakenWithinTheRangeOrRefusedByName) {
    const TimeoutCase &c = GetParam();
    WorkingFolder folder;
    // For the empty case the line is just "connect_timeout=" with nothing after the '='.
    write_ini(folder, QByteArray("[database]\nconnect_timeout=") + c.value + "\n");

    const auto settings = platform::LocalSettings::load();

    EXPECT_EQ(settings.db_connect_timeout, c.seconds);
    // On a wrong count the joined problems are printed, one per line, to show what was logged.
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        const QString &problem = settings.problems.front();
        // The space after %1 makes the match end at the value: for the empty case the text sought
        // is "database/connect_timeout= ", and for "-5" it is "database/connect_timeout=-5 ".
        EXPECT_TRUE(problem.contains(QString("database/connect_timeout=%1 ").arg(c.value)))
            << problem.toStdString();
        // The range is matched by its words, so the message must state both bounds.
        EXPECT_TRUE(problem.contains("from 1 to 3600")) << problem.toStdString();
    }
}

// 1 and 3600 are taken while 0 and 3601 are refused, which brackets the range. For example,
// 4294967297 mod 2^32 is 1, a value inside the range, so the range test must see the full number
// before any narrowing to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectTimeoutValues,
    ::testing::Values(TimeoutCase{"lowest", "1", 1, false}, TimeoutCase{"usual", "30", 30, false},
                      TimeoutCase{"highest", "3600", 3600, false}, TimeoutCase{"zero", "0", 5, true},
                      TimeoutCase{"negative", "-5", 5, true},
                      TimeoutCase{"just over an hour", "3601", 5, true},
                      // Both were taken once, wrapped to 1 second and to 38 years.
                      TimeoutCase{"2 to the 32 plus 1", "4294967297", 5, true},
                      TimeoutCase{"eleven nines", "99999999999", 5, true},
                      TimeoutCase{"beyond 64 bits", "99999999999999999999999", 5, true},
                      TimeoutCase{"decimal", "1.5", 5, true}, TimeoutCase{"words", "dix", 5, true},
                      TimeoutCase{"empty", "", 5, true}),
    CaseLabelName());

// Each of the five timeouts gets 2^32+1. Each must fall back to its own default (5, 10, 10, 5 and
// 30) and add its own problem.
TEST(TimeoutSettingsTest, EveryTimeoutIsHeldToTheRangeAndNamedWhenRefused) {
    WorkingFolder folder;
    write_ini(folder, "[database]\n"
                      "connect_timeout=4294967297\n"
                      "read_timeout=4294967297\n"
                      "write_timeout=4294967297\n"
                      "[update]\n"
                      "download_timeout=4294967297\n"
                      "[desktop]\n"
                      "command_timeout=4294967297\n");

    const auto settings = platform::LocalSettings::load();

    EXPECT_EQ(settings.db_connect_timeout, 5);
    EXPECT_EQ(settings.db_read_timeout, 10);
    EXPECT_EQ(settings.db_write_timeout, 10);
    EXPECT_EQ(settings.download_timeout, 5);
    EXPECT_EQ(settings.desktop_command_timeout, 30);
    ASSERT_EQ(settings.problems.size(), 5);
    // keys[i] is matched against problems[i], so the expected order is database connect, read and
    // write, then update, then desktop.
    const char *keys[] = {"database/connect_timeout", "database/read_timeout", "database/write_timeout",
                          "update/download_timeout", "desktop/command_timeout"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(settings.problems[i].contains(QString(keys[i]) + "=4294967297"))
            << settings.problems[i].toStdString();
}

} // namespace

namespace {

// With no file there is no signing key and no update server, and the archive defaults are 256 MiB
// and 600 s.
TEST(UpdateSettingsTest, AbsentKeysGiveNoKeyTheDatabaseHostAndTheArchiveBounds) {
    WorkingFolder folder;
    const auto settings = platform::LocalSettings::load();
    EXPECT_TRUE(settings.update_public_key.isEmpty());
    EXPECT_TRUE(settings.update_server.isEmpty());
    EXPECT_EQ(settings.archive_max_mib, 256);
    EXPECT_EQ(settings.archive_download_timeout, 600);
}

TEST(UpdateSettingsTest, TheIniFileNamesTheKeyTheServerAndTheArchiveBounds) {
    WorkingFolder folder;
    // A 32-byte key of one repeated byte. The file carries its base64, and load() must give back
    // the decoded 32 bytes.
    const QByteArray key(32, '\x5a');
    write_ini(folder,
              "[update]\nsigning_public_key=" + key.toBase64() +
                  "\nserver=updates.espace.local:8080\narchive_max_mib=64\narchive_download_timeout=120\n");
    const auto settings = platform::LocalSettings::load();
    EXPECT_EQ(settings.update_public_key, key);
    EXPECT_EQ(settings.update_server, "updates.espace.local:8080");
    EXPECT_EQ(settings.archive_max_mib, 64);
    EXPECT_EQ(settings.archive_download_timeout, 120);
    // A valid key, server and bounds together log no problem.
    EXPECT_TRUE(settings.problems.isEmpty());
}

struct KeyCase {
    const char *label;
    // The raw text after "signing_public_key=".
    QByteArray value;
};

void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.label;
}

class RefusedSigningKeys : public ::testing::TestWithParam<KeyCase> {};

// A refused key leaves update_public_key empty, which these tests treat as no key, and logs one
// problem naming update/signing_public_key.
TEST_P(RefusedSigningKeys, MeanNoKeyAndAreNamed) {
    WorkingFolder folder;
    write_ini(folder, "[update]\nsigning_public_key=" + GetParam().value + "\n");
    const auto settings = platform::LocalSettings::load();
    EXPECT_TRUE(settings.update_public_key.isEmpty());
    ASSERT_EQ(settings.problems.size(), 1);
    EXPECT_TRUE(settings.problems.front().contains("update/signing_public_key"))
        << settings.problems.front().toStdString();
}

// 31 and 33 bytes bracket the accepted 32; the other two values are text rather than base64 of a
// key.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedSigningKeys,
                         ::testing::Values(KeyCase{"31 bytes", QByteArray(31, 'k').toBase64()},
                                           KeyCase{"33 bytes", QByteArray(33, 'k').toBase64()},
                                           KeyCase{"not base64", "not a key!"},
                                           KeyCase{"a PEM line", "-----BEGIN PUBLIC KEY-----"}),
                         CaseLabelName());

} // namespace

namespace {

struct TlsSettingCase {
    const char *label;
    const char *ini; // the [database] section's lines
    bool required;
    // The expected db_tls_ca; empty when no tls_ca line is given.
    const char *ca;
    // True expects one problem naming database/tls=.
    bool refused;
};

void PrintTo(const TlsSettingCase &c, std::ostream *os) {
    *os << c.label;
}

class TlsSettingValues : public ::testing::TestWithParam<TlsSettingCase> {};

// A refused value asks for TLS: whoever wrote it meant some protection.
TEST_P(TlsSettingValues, AreOffRequiredOrRefusedInFavourOfRequired) {
    const TlsSettingCase &c = GetParam();
    WorkingFolder folder;
    write_ini(folder, QByteArray("[database]\n") + c.ini);

    const auto settings = platform::LocalSettings::load();

    // For the "empty" case this is true even though the value was refused, unlike the absent case.
    EXPECT_EQ(settings.db_tls_required, c.required);
    EXPECT_EQ(settings.db_tls_ca, c.ca);
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        EXPECT_TRUE(settings.problems.front().contains("database/tls="))
            << settings.problems.front().toStdString();
    }
}

// Only "off" and "required", in any letter case, are taken. "tls=" with an empty value differs
// from an absent key: absent means off, while empty is refused and means required. tls_ca is
// carried through as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, TlsSettingValues,
    ::testing::Values(TlsSettingCase{"absent", "", false, "", false},
                      TlsSettingCase{"off", "tls=off\n", false, "", false},
                      TlsSettingCase{"required", "tls=required\ntls_ca=/etc/kiolan/ca.pem\n", true,
                                     "/etc/kiolan/ca.pem", false},
                      TlsSettingCase{"required in capitals", "tls=Required\n", true, "", false},
                      TlsSettingCase{"yes", "tls=yes\n", true, "", true},
                      TlsSettingCase{"empty", "tls=\n", true, "", true}),
    CaseLabelName());

// The [display] keys: the scale, the background colour and the contrast, each
// taken or refused by name in favour of its default.
struct DisplayCase {
    const char *label;
    const char *ini; // the [display] section
    // The expected display_scale; both an absent key and "auto" give 0.
    double scale;
    // The expected display_background_colour; a default QColor, which is invalid, when no colour
    // is taken.
    QColor colour;
    platform::LocalSettings::Contrast contrast;
    const char *refused; // the key=value said, if refused
};

void PrintTo(const DisplayCase &c, std::ostream *os) {
    *os << c.label;
}

class DisplaySettingValues : public ::testing::TestWithParam<DisplayCase> {};

using Contrast = platform::LocalSettings::Contrast;

TEST_P(DisplaySettingValues, AreTakenOrRefusedByName) {
    const DisplayCase &c = GetParam();
    WorkingFolder folder;
    write_ini(folder, QByteArray("[display]\n") + c.ini);

    const auto settings = platform::LocalSettings::load();

    // EXPECT_DOUBLE_EQ allows a difference of up to 4 ULPs, which covers a factor parsed from text
    // such as 1.5.
    EXPECT_DOUBLE_EQ(settings.display_scale, c.scale);
    EXPECT_EQ(settings.display_background_colour, c.colour);
    EXPECT_EQ(settings.display_contrast, c.contrast);
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        EXPECT_TRUE(settings.problems.front().contains(c.refused)) << settings.problems.front().toStdString();
    }
}

// A factor of 4 is taken and 0.5 is refused. Colours are taken as a #rrggbb code or a colour name
// QColor knows, so "navy" gives (0, 0, 128) and an unknown name is refused. Contrast names match
// in any letter case, and "off" gives normal.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplaySettingValues,
    ::testing::Values(
        DisplayCase{"nothing", "", 0, {}, Contrast::normal, nullptr},
        DisplayCase{"auto", "scale=auto\n", 0, {}, Contrast::normal, nullptr},
        DisplayCase{"a factor", "scale=1.5\n", 1.5, {}, Contrast::normal, nullptr},
        DisplayCase{"the largest factor", "scale=4\n", 4, {}, Contrast::normal, nullptr},
        DisplayCase{"smaller than the design", "scale=0.5\n", 0, {}, Contrast::normal, "display/scale=0.5 "},
        DisplayCase{"a word", "scale=grand\n", 0, {}, Contrast::normal, "display/scale=grand "},
        DisplayCase{"a colour by its code", "background_colour=#204080\n", 0, QColor(0x20, 0x40, 0x80),
                    Contrast::normal, nullptr},
        DisplayCase{"a colour by its name", "background_colour=navy\n", 0, QColor(0, 0, 128),
                    Contrast::normal, nullptr},
        DisplayCase{"no colour",
                    "background_colour=bleu-ciel\n",
                    0,
                    {},
                    Contrast::normal,
                    "display/background_colour=bleu-ciel "},
        DisplayCase{
            "dark on white", "high_contrast=black-on-white\n", 0, {}, Contrast::black_on_white, nullptr},
        DisplayCase{
            "white on black", "high_contrast=White-on-Black\n", 0, {}, Contrast::white_on_black, nullptr},
        DisplayCase{"off", "high_contrast=off\n", 0, {}, Contrast::normal, nullptr},
        DisplayCase{"another contrast",
                    "high_contrast=jaune\n",
                    0,
                    {},
                    Contrast::normal,
                    "display/high_contrast=jaune "}),
    CaseLabelName());

// [accessibility]: speech at the lock, its rate and volume.
struct SpeechCase {
    const char *label;
    const char *ini; // the [accessibility] section
    bool on;
    // The expected speech_rate: 0 by default, with -10 and 10 taken.
    int rate;
    // The expected speech_volume: 80 by default, with 0 and 100 taken.
    int volume;
    const char *refused; // the key=value said, if refused
};

void PrintTo(const SpeechCase &c, std::ostream *os) {
    *os << c.label;
}

class SpeechSettingValues : public ::testing::TestWithParam<SpeechCase> {};

// Each case writes only [accessibility] lines, so at most one problem is expected.
TEST_P(SpeechSettingValues, AreTakenOrRefusedByName) {
    const SpeechCase &c = GetParam();
    WorkingFolder folder;
    write_ini(folder, QByteArray("[accessibility]\n") + c.ini);

    const auto settings = platform::LocalSettings::load();

    EXPECT_EQ(settings.speech_on, c.on);
    EXPECT_EQ(settings.speech_rate, c.rate);
    EXPECT_EQ(settings.speech_volume, c.volume);
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        EXPECT_TRUE(settings.problems.front().contains(c.refused)) << settings.problems.front().toStdString();
    }
}

// Only on and off, in any letter case, switch speech; "oui" is refused and speech stays off. 11
// for the rate and 150 for the volume are refused, and each restores its own default, 0 or 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechSettingValues,
    ::testing::Values(
        SpeechCase{"nothing: off, the voice's rate, 80 %", "", false, 0, 80, nullptr},
        SpeechCase{"on", "speech=On\n", true, 0, 80, nullptr},
        SpeechCase{"off", "speech=off\n", false, 0, 80, nullptr},
        SpeechCase{"yes", "speech=oui\n", false, 0, 80, "accessibility/speech=oui "},
        SpeechCase{"slowest, silent", "speech_rate=-10\nspeech_volume=0\n", false, -10, 0, nullptr},
        SpeechCase{"fastest, loudest", "speech_rate=10\nspeech_volume=100\n", false, 10, 100, nullptr},
        SpeechCase{"too fast", "speech_rate=11\n", false, 0, 80, "accessibility/speech_rate=11 "},
        SpeechCase{"too loud", "speech_volume=150\n", false, 0, 80, "accessibility/speech_volume=150 "}),
    CaseLabelName());

} // namespace

namespace {

struct ConnectionSettingCase {
    const char *label;
    const char *ini; // the [database] section's lines
    // The expected db_keep_connection.
    bool kept;
    bool refused;
};

void PrintTo(const ConnectionSettingCase &c, std::ostream *os) {
    *os << c.label;
}

class ConnectionSettingValues : public ::testing::TestWithParam<ConnectionSettingCase> {};

// A refused connection value is expected to fall back to kept, the same as an absent key.
TEST_P(ConnectionSettingValues, AreKeptPerWorkOrRefusedInFavourOfKept) {
    const ConnectionSettingCase &c = GetParam();
    WorkingFolder folder;
    write_ini(folder, QByteArray("[database]\n") + c.ini);

    const auto settings = platform::LocalSettings::load();

    EXPECT_EQ(settings.db_keep_connection, c.kept);
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        EXPECT_TRUE(settings.problems.front().contains("database/connection="))
            << settings.problems.front().toStdString();
    }
}

// Only per_work, in any letter case, turns the kept connection off; "pooled" is refused and kept
// stays true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionSettingValues,
    ::testing::Values(ConnectionSettingCase{"absent", "", true, false},
                      ConnectionSettingCase{"kept", "connection=kept\n", true, false},
                      ConnectionSettingCase{"per work", "connection=per_work\n", false, false},
                      ConnectionSettingCase{"per work in capitals", "connection=Per_Work\n", false, false},
                      ConnectionSettingCase{"pooled", "connection=pooled\n", true, true}),
    CaseLabelName());

// The [database] keys of further servers: each entry of further_hosts taken or
// refused (and left out) by itself, host_order in_order or spread.
struct HostSettingCase {
    const char *label;
    const char *ini; // the [database] section's lines
    // The expected db_further_hosts in file order; port 0 means none was written.
    std::vector<platform::DatabaseHost> further;
    // The expected db_spread_hosts: true only for host_order=spread.
    bool spread;
    const char *refused; // what the one problem names; nullptr: none
};

void PrintTo(const HostSettingCase &c, std::ostream *os) {
    *os << c.label;
}

class HostSettingValues : public ::testing::TestWithParam<HostSettingCase> {};

TEST_P(HostSettingValues, AreTakenOrRefusedByName) {
    const HostSettingCase &c = GetParam();
    WorkingFolder folder;
    write_ini(folder, QByteArray("[database]\n") + c.ini);

    const auto settings = platform::LocalSettings::load();

    EXPECT_EQ(settings.db_further_hosts, c.further);
    EXPECT_EQ(settings.db_spread_hosts, c.spread);
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        EXPECT_TRUE(settings.problems.front().contains(c.refused)) << settings.problems.front().toStdString();
    }
}

// Entries are split at commas and trimmed, and brackets around an IPv6 address are removed. A bare
// IPv6 address is refused. A bad entry drops only itself: "db2:0,db3" still gives db3. In the last
// case host_order=spread is still taken after the list is refused, so a ';' affects only its own
// key.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostSettingValues,
    ::testing::Values(
        HostSettingCase{"absent", "", {}, false, nullptr},
        HostSettingCase{
            "one host", "further_hosts=db2.espace.local\n", {{"db2.espace.local", 0}}, false, nullptr},
        HostSettingCase{"hosts and ports",
                        "further_hosts=10.0.0.2:3307, db3 ,[fd00::3]:3306\nhost_order=spread\n",
                        {{"10.0.0.2", 3307}, {"db3", 0}, {"fd00::3", 3306}},
                        true,
                        nullptr},
        HostSettingCase{"in order in capitals", "host_order=In_Order\n", {}, false, nullptr},
        HostSettingCase{
            "round robin", "host_order=round_robin\n", {}, false, "database/host_order=round_robin"},
        HostSettingCase{"port zero", "further_hosts=db2:0,db3\n", {{"db3", 0}}, false, "\"db2:0\""},
        HostSettingCase{"port beyond 65535", "further_hosts=db2:65536\n", {}, false, "\"db2:65536\""},
        HostSettingCase{"no port after the colon", "further_hosts=db2:\n", {}, false, "\"db2:\""},
        HostSettingCase{"letters for a port", "further_hosts=db2:mysql\n", {}, false, "\"db2:mysql\""},
        HostSettingCase{"bare IPv6 address", "further_hosts=\"fd00::3\"\n", {}, false, "\"fd00::3\""},
        HostSettingCase{"a path", "further_hosts=db2/x\n", {}, false, "\"db2/x\""},
        // The value would end at the ';': the whole list is refused, not cut.
        HostSettingCase{"separated by a semicolon",
                        "further_hosts=db2;db3\n",
                        {},
                        false,
                        "database/further_hosts holds a ';'"},
        HostSettingCase{"a semicolon after a comma",
                        "further_hosts=db2,db3;db4\nhost_order=spread\n",
                        {},
                        true,
                        "database/further_hosts holds a ';'"}),
    CaseLabelName());

// The configuration file's host's port: 1 to 65535, or empty for the client
// library's default (0); anything else refused by name in favour of it.
struct PortSettingCase {
    const char *label;
    const char *ini; // the [database] section's lines
    // The expected db_port; 0 when absent, empty or refused.
    int port;
    // True expects one problem naming database/port=.
    bool refused;
};

void PrintTo(const PortSettingCase &c, std::ostream *os) {
    *os << c.label;
}

class PortSettingValues : public ::testing::TestWithParam<PortSettingCase> {};

TEST_P(PortSettingValues, AreTakenOrRefusedByName) {
    const PortSettingCase &c = GetParam();
    WorkingFolder folder;
    write_ini(folder, QByteArray("[database]\n") + c.ini);

    const auto settings = platform::LocalSettings::load();

    EXPECT_EQ(settings.db_port, c.port);
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        EXPECT_TRUE(settings.problems.front().contains("database/port="))
            << settings.problems.front().toStdString();
    }
}

// " 3307 " is trimmed before it is read. An empty value is taken as 0 with no problem, while "0"
// written out is refused, so 0 reaches db_port only as the default.
INSTANTIATE_TEST_SUITE_P(Cases, PortSettingValues,
                         ::testing::Values(PortSettingCase{"absent", "", 0, false},
                                           PortSettingCase{"empty", "port=\n", 0, false},
                                           PortSettingCase{"a port", "port= 3307 \n", 3307, false},
                                           PortSettingCase{"the highest", "port=65535\n", 65535, false},
                                           PortSettingCase{"zero", "port=0\n", 0, true},
                                           PortSettingCase{"beyond 65535", "port=65536\n", 0, true},
                                           PortSettingCase{"a name", "port=mysql\n", 0, true}),
                         CaseLabelName());

// The visitor's limits: a number of tasks, and a memory size or share, each
// taken or refused by name in favour of its default (512 and auto).
struct VisitorLimitCase {
    const char *label;
    const char *ini; // the [desktop] section
    // The expected desktop_visitor_tasks_max; 512 by default.
    int tasks;
    // The expected desktop_visitor_memory_max text after normalising, e.g. "6g" gives "6G" and
    // "Auto" gives "auto".
    const char *memory;
    const char *refused; // the key=value said, if refused
};

void PrintTo(const VisitorLimitCase &c, std::ostream *os) {
    *os << c.label;
}

class VisitorLimitValues : public ::testing::TestWithParam<VisitorLimitCase> {};

// Each case writes only [desktop] lines, so any problem comes from the two limit keys.
TEST_P(VisitorLimitValues, AreTakenOrRefusedByName) {
    const VisitorLimitCase &c = GetParam();
    WorkingFolder folder;
    write_ini(folder, QByteArray("[desktop]\n") + c.ini);

    const auto settings = platform::LocalSettings::load();

    EXPECT_EQ(settings.desktop_visitor_tasks_max, c.tasks);
    EXPECT_EQ(settings.desktop_visitor_memory_max, c.memory);
    ASSERT_EQ(settings.problems.size(), c.refused ? 1 : 0) << settings.problems.join('\n').toStdString();
    if (c.refused) {
        EXPECT_TRUE(settings.problems.front().contains(c.refused)) << settings.problems.front().toStdString();
    }
}

// 64M is taken, but 65535K, which is 1K short of 64M (65536K), is refused. 16 tasks are taken and
// 15 refused. 4294967808 is 2^32 + 512, which would narrow to 512, the default, in 32 bits; the
// problem count therefore shows whether the full number was refused. Shares from 75% are taken,
// while 0%, 101% and "infinity" are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisitorLimitValues,
    ::testing::Values(VisitorLimitCase{"nothing", "", 512, "auto", nullptr},
                      VisitorLimitCase{"both given", "visitor_tasks_max=2000\nvisitor_memory_max=6g\n", 2000,
                                       "6G", nullptr},
                      VisitorLimitCase{"auto", "visitor_memory_max=Auto\n", 512, "auto", nullptr},
                      VisitorLimitCase{"in bytes", "visitor_memory_max=1073741824\n", 512, "1073741824",
                                       nullptr},
                      VisitorLimitCase{"a share", "visitor_memory_max=75%\n", 512, "75%", nullptr},
                      VisitorLimitCase{"the smallest size", "visitor_memory_max=64M\n", 512, "64M", nullptr},
                      VisitorLimitCase{"too small a size", "visitor_memory_max=65535K\n", 512, "auto",
                                       "desktop/visitor_memory_max=65535K "},
                      VisitorLimitCase{"no share", "visitor_memory_max=0%\n", 512, "auto",
                                       "desktop/visitor_memory_max=0% "},
                      VisitorLimitCase{"more than all", "visitor_memory_max=101%\n", 512, "auto",
                                       "desktop/visitor_memory_max=101% "},
                      VisitorLimitCase{"no limit", "visitor_memory_max=infinity\n", 512, "auto",
                                       "desktop/visitor_memory_max=infinity "},
                      VisitorLimitCase{"beyond 64 bits", "visitor_memory_max=999999999999T\n", 512, "auto",
                                       "desktop/visitor_memory_max=999999999999T "},
                      VisitorLimitCase{"a word", "visitor_memory_max=2 Go\n", 512, "auto",
                                       "desktop/visitor_memory_max=2 Go "},
                      VisitorLimitCase{"the fewest tasks", "visitor_tasks_max=16\n", 16, "auto", nullptr},
                      VisitorLimitCase{"too few tasks", "visitor_tasks_max=15\n", 512, "auto",
                                       "desktop/visitor_tasks_max=15 "},
                      VisitorLimitCase{"beyond 32 bits", "visitor_tasks_max=4294967808\n", 512, "auto",
                                       "desktop/visitor_tasks_max=4294967808 "}),
    CaseLabelName());

} // namespace
