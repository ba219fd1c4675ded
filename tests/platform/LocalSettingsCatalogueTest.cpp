// The one list of kiolan.ini's keys: the example file shipped in the package
// and the documentation's table are made from it, and LocalSettings::load
// reads exactly its keys, each with the default the list gives.
#include "platform/LocalSettingsCatalogue.h"
#include "platform/LocalSettings.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using platform::local_setting_descriptions;
using platform::LocalSettingDescription;
using platform::LocalSettings;

// An unreadable file gives an empty string, which each caller treats as a failed assertion.
QString source_file(const QString &relative) {
    QFile file(QString(KIOLAN_SOURCE_DIR) + '/' + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Writes what the file should hold beside the build, and says how to take it.
std::string write_expected(const QString &name, const QString &text, const QString &source) {
    // The expected text goes into the build folder, where a maintainer can copy it over the source
    // file. If the file cannot be opened, nothing is written, but the message is still returned.
    const QString path = QString(KIOLAN_BINARY_DIR) + '/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return QString(
               "%1 differs from what platform/LocalSettingsCatalogue.cpp makes; the expected text is in %2")
        .arg(source, path)
        .toStdString();
}

// The section/key names an INI text sets or shows commented out (";key=").
QMap<QString, int> keys_in(const QString &ini) {
    // A key may be commented out with a leading semicolon. Only letters and underscores count, and
    // keys before any section are counted as "/key".
    static const QRegularExpression key_line("^;?([A-Za-z_]+)=");
    QMap<QString, int> count;
    QString section;
    for (const QString &line : ini.split('\n')) {
        if (line.startsWith('[') && line.endsWith(']'))
            section = line.mid(1, line.size() - 2);
        else if (const QRegularExpressionMatch match = key_line.match(line); match.hasMatch())
            ++count[section + '/' + match.captured(1)];
    }
    // Each section/key maps to how many times it appears, so a key shown both as ";key=" and
    // "key=" counts 2.
    return count;
}

TEST(LocalSettingsCatalogue, ExampleFileHoldsEveryKeyOnce) {
    const QString example = source_file("packaging/kiolan.ini");
    ASSERT_FALSE(example.isEmpty()) << "packaging/kiolan.ini cannot be read";
    QMap<QString, int> found = keys_in(example);
    QStringList missing, repeated;
    for (const LocalSettingDescription &d : local_setting_descriptions()) {
        // take returns 0 for an absent key and removes a present one, so whatever remains in found
        // afterwards is not a setting.
        const int times = found.take(d.key);
        if (times == 0)
            missing << d.key;
        else if (times > 1)
            repeated << d.key;
    }
    EXPECT_TRUE(missing.isEmpty()) << "missing from packaging/kiolan.ini: "
                                   << missing.join(", ").toStdString();
    EXPECT_TRUE(repeated.isEmpty()) << "repeated in packaging/kiolan.ini: "
                                    << repeated.join(", ").toStdString();
    EXPECT_TRUE(found.isEmpty()) << "in packaging/kiolan.ini but not a setting: "
                                 << found.keys().join(", ").toStdString();
    // The file must also equal example_local_settings exactly; on a difference, the expected text
    // is written beside the build.
    EXPECT_TRUE(example == platform::example_local_settings())
        << write_expected("kiolan.ini.expected", platform::example_local_settings(), "packaging/kiolan.ini");
}

TEST(LocalSettingsCatalogue, EveryKeyIsListedOnceGroupedBySection) {
    // A section goes into closed_sections once a key of another section follows it. For
    // database/a, update/b, database/c, the third key finds database closed and fails.
    QSet<QString> keys, closed_sections;
    QString section;
    for (const LocalSettingDescription &d : local_setting_descriptions()) {
        EXPECT_FALSE(keys.contains(d.key)) << d.key << " is listed twice";
        keys.insert(d.key);
        const QString key_section = QString(d.key).section('/', 0, 0);
        if (key_section != section) {
            EXPECT_FALSE(closed_sections.contains(key_section)) << d.key << " is apart from its section";
            // The first change closes the empty starting section, which no key has.
            closed_sections.insert(section);
            section = key_section;
        }
        EXPECT_FALSE(QString(d.description).isEmpty()) << d.key << " has no description";
    }
}

TEST(LocalSettingsCatalogue, DocumentationTableIsTheList) {
    const QString begin = "<!-- settings table: made from platform/LocalSettingsCatalogue.cpp -->\n";
    const QString end = "<!-- end of the settings table -->";
    const QString docs = source_file("docs/administering.md");
    const qsizetype from = docs.indexOf(begin);
    const qsizetype to = docs.indexOf(end);
    // The end mark must come after the begin mark, or mid would take a wrong span.
    ASSERT_TRUE(from >= 0 && to > from) << "docs/administering.md lacks the table's marks";
    // The table starts just after the begin mark's newline and stops at the end mark.
    const QString table = docs.mid(from + begin.size(), to - from - begin.size());
    EXPECT_TRUE(table == platform::local_settings_table()) << write_expected(
        "settings-table.md.expected", platform::local_settings_table(), "the table of docs/administering.md");
}

// load reads no key that the list lacks.
TEST(LocalSettingsCatalogue, LoadReadsOnlyListedKeys) {
    const QString source = source_file("platform/LocalSettings.cpp");
    ASSERT_FALSE(source.isEmpty());
    // Any literal shaped like "section/key" in lowercase letters and underscores is taken as a key
    // that load reads; keys with digits would not be matched.
    static const QRegularExpression key_literal("\"([a-z]+/[a-z_]+)\"");
    QSet<QString> listed;
    for (const LocalSettingDescription &d : local_setting_descriptions())
        listed.insert(d.key);
    for (auto match = key_literal.globalMatch(source); match.hasNext();) {
        const QString key = match.next().captured(1);
        EXPECT_TRUE(listed.contains(key))
            << key.toStdString() << " is read but not in LocalSettingsCatalogue";
    }
}

// A value each key takes that differs from its default.
const QMap<QString, QString> other_values = {
    {"database/connect_timeout", "7"},
    {"database/read_timeout", "11"},
    {"database/write_timeout", "12"},
    {"database/port", "3307"},
    {"database/tls", "required"},
    {"database/tls_ca", "/etc/ssl/espace-ca.pem"},
    {"database/connection", "per_work"},
    {"database/further_hosts", "db2.espace.local, db3.espace.local:3307"},
    {"database/host_order", "spread"},
    {"update/download_timeout", "9"},
    {"update/server", "updates.espace.local:8080"},
    {"update/signing_public_key", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="},
    {"update/archive_max_mib", "128"},
    {"update/archive_download_timeout", "300"},
    {"login/power_buttons_chord", "Ctrl+Alt+F12"},
    {"display/scale", "1.5"},
    {"display/logo", "logo.png"},
    {"display/background_image", "fond.jpg"},
    {"display/background_colour", "navy"},
    {"display/high_contrast", "white-on-black"},
    {"accessibility/speech", "on"},
    {"accessibility/speech_rate", "-3"},
    {"accessibility/speech_volume", "60"},
    {"session/first_warning_minutes", "10"},
    {"session/last_warning_minutes", "2"},
    {"desktop/shell_processes", "lxpanel, pcmanfm"},
    {"desktop/shell_start_command", "lxpanel &"},
    {"desktop/visitor_account", "kiosk-visiteur"},
    {"desktop/visitor_start_command", "/bin/true"},
    {"desktop/visitor_stop_command", "/bin/true"},
    {"desktop/reset_visitor_home_command", "/bin/true"},
    {"desktop/visitor_tasks_max", "256"},
    {"desktop/visitor_memory_max", "2G"},
    {"desktop/command_timeout", "45"},
    {"power/power_off_command", "echo off"},
    {"power/reboot_command", "echo reboot"},
    {"power/log_off_command", "echo log off"},
};

LocalSettings load_with(const QString &key, const QString &value) {
    WorkingFolder folder;
    // The ini holds only the one key, under its section header, in a fresh folder.
    QFile ini(folder.file(LocalSettings::file_name));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QString("[%1]\n%2=%3\n").arg(key.section('/', 0, 0), key.section('/', 1), value).toUtf8());
    // The file is closed so its text is flushed before load reads it.
    ini.close();
    return LocalSettings::load();
}

// Each key is read under its listed name: its listed default loads as the
// absent key does, and another value changes what is loaded.
TEST(LocalSettingsCatalogue, EveryKeyIsReadWithItsListedDefault) {
    // The defaults come from a folder where no ini file is written.
    const LocalSettings defaults = [] {
        WorkingFolder folder;
        return LocalSettings::load();
    }();
    for (const LocalSettingDescription &d : local_setting_descriptions()) {
        SCOPED_TRACE(d.key);
        const LocalSettings with_default = load_with(d.key, d.default_value);
        EXPECT_TRUE(with_default.problems.isEmpty()) << with_default.problems.join('\n').toStdString();
        // The listed default written out must load the same as the absent key.
        EXPECT_TRUE(with_default == defaults)
            << "the listed default " << d.default_value << " is not the default";
        ASSERT_TRUE(other_values.contains(d.key)) << "give the key another value in this test's table";
        const LocalSettings with_other = load_with(d.key, other_values[d.key]);
        EXPECT_TRUE(with_other.problems.isEmpty()) << with_other.problems.join('\n').toStdString();
        // If the other value loads equal to the defaults, the key's name or parsing differs from
        // the list.
        EXPECT_FALSE(with_other == defaults) << other_values[d.key].toStdString() << " changed nothing";
    }
}

} // namespace
