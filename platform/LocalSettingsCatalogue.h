#pragma once

#include <QString>

#include <span>

namespace platform {

// One key of kiolan.ini as an administrator meets it: the one list that the
// example file shipped with the package and the settings table of the
// documentation are made from. LocalSettings::load reads these keys.
struct LocalSettingDescription {
    const char *key;           // section/name
    const char *default_value; // as written in the file; empty: none
    const char *without_value; // what an empty default means, said in the table ("" when nothing)
    const char *description;   // plain sentences, for the example's comment and the table
};

// Every key, grouped by section, in the order the example file lists them.
std::span<const LocalSettingDescription> local_setting_descriptions();

// The example kiolan.ini: every key once, commented out, with its default and
// its description.
QString example_local_settings();

// The documentation's table of the keys (Markdown): key, default, meaning.
QString local_settings_table();

} // namespace platform
