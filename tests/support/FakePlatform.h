#pragma once

#include "platform/Clock.h"
#include "platform/CommandInterpreter.h"
#include "platform/Downloader.h"
#include "platform/HostKeyboard.h"
#include "platform/MessageBoxes.h"
#include "platform/NestedDisplay.h"
#include "platform/Network.h"
#include "platform/Platform.h"
#include "platform/PowerSaving.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramStarter.h"
#include "platform/ScreenInfo.h"
#include "tests/support/RecordingSpeech.h"

#include <QHash>
#include <QStringList>

// Test doubles of the platform services: they record what they were asked and
// answer what the test set.
// The clock: setting the wall clock leaves the monotonic one alone; time
// passing moves both.
class FakeClock : public platform::Clock {
public:
    QDateTime now() const override { return now_; }
    std::chrono::milliseconds monotonic() const override { return monotonic_; }
    void set(const QDateTime &now) { now_ = now; }
    void set(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
        now_ = QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    }
    void advance_seconds(int seconds) { advance(std::chrono::seconds(seconds)); }
    void advance(std::chrono::milliseconds time) {
        now_ = now_.addMSecs(time.count());
        monotonic_ += time;
    }

private:
    QDateTime now_{QDate(2026, 3, 2), QTime(10, 0, 0)};
    std::chrono::milliseconds monotonic_{1000000};
};

class FakeScreen : public platform::ScreenInfo {
public:
    QSize primary_size() const override { return size; }
    bool system_tray_available() const override { return tray; }
    QSize size{1280, 1024};
    bool tray = true;
};

class RecordingMessageBoxes : public platform::MessageBoxes {
public:
    void show_message(const QString &text) override { messages << text; }
    void show_error(const QString &text) override { errors << text; }
    QStringList messages;
    QStringList errors;
};

class FakePowerSaving : public platform::PowerSaving {
public:
    void set_low_power_active(bool active) override { low_power = active; }
    void set_power_off_active(bool active) override { power_off = active; }
    bool low_power = true;
    bool power_off = true;
};

// Adapters and host identity as the test sets them. It starts as a workstation
// with one adapter (00-1A-2B-3C-4D-5E, without an IPv4 address) whose host name
// "poste-01" resolves to 192.168.1.21.
class FakeNetwork : public platform::Network {
public:
    FakeNetwork();
    std::vector<platform::NetworkAdapter> adapters() const override { return adapter_list; }
    std::optional<QString> host_name() const override { return hostname; }
    std::optional<QString> ipv4_address(const QString &host) const override;

    // The MAC texts of set_three_adapters(), in the system's order.
    static QStringList three_mac_texts();
    void set_three_adapters();
    void set_no_adapter() { adapter_list.clear(); }
    // The host keeps its name, which then has no address.
    void set_unresolvable_host() { ipv4_by_host.clear(); }

    void add_adapter(const QString &name, std::array<std::uint8_t, 6> address,
                     const QString &ipv4 = QString());

    std::vector<platform::NetworkAdapter> adapter_list;
    std::optional<QString> hostname = QString("poste-01");
    // A host name that is not a key here does not resolve.
    QHash<QString, QString> ipv4_by_host{{"poste-01", "192.168.1.21"}};
};

// A Platform made of the doubles above, with default local settings but for
// the suite's connection mode.
// Records the programs it was asked to start; starts nothing.
class RecordingProgramStarter : public platform::ProgramStarter {
public:
    bool start(const QString &program, const QString &working_folder) override {
        started << program;
        folders << working_folder;
        return succeed;
    }
    QStringList started;
    QStringList folders;
    bool succeed = true;
};

// Records the commands it was asked to run, with their standard input; runs
// nothing. Called on the client's command worker: read it once the fixture has settled.
class RecordingCommandInterpreter : public platform::CommandInterpreter {
public:
    using platform::CommandInterpreter::run;
    int run(const QString &command, const QByteArray &input, const QStringList &environment) override {
        commands << command;
        inputs << input;
        environments << environment;
        return exit_status;
    }
    QStringList commands;
    QList<QByteArray> inputs;
    QList<QStringList> environments;
    int exit_status = 0;
};

// Starts numbered displays (":1", ":2"...) with a cookie of their number's
// bytes, one at a time as the real one does, and counts the ends. Called on
// the client's command worker: read it once the fixture has settled.
class RecordingNestedDisplay : public platform::NestedDisplay {
public:
    std::optional<platform::NestedDisplayAccess> start() override {
        ++starts;
        if (!available)
            return std::nullopt;
        if (!running) {
            running = platform::NestedDisplayAccess{":" + QString::number(++last_number),
                                                    QByteArray(16, static_cast<char>(last_number))};
        }
        return running;
    }
    bool end() override {
        ++ends;
        running.reset();
        return true;
    }
    bool available = true;
    int last_number = 0;
    int starts = 0;
    int ends = 0;
    std::optional<platform::NestedDisplayAccess> running;
};

// The display's keyboard beyond the client's windows: the chords caught, a
// chord pressed by the test, the keyboard given back.
class RecordingHostKeyboard : public platform::HostKeyboard {
public:
    bool catch_chords(const QList<QKeyCombination> &chords) override {
        caught = chords;
        return true;
    }
    void note_focus() override { ++notes; }
    void give_back_focus() override { ++given_back; }
    void press(QKeyCombination chord) {
        if (caught.contains(chord))
            emit chord_pressed(chord);
    }
    QList<QKeyCombination> caught;
    int notes = 0;
    int given_back = 0;
};

class FakePlatform {
public:
    FakePlatform();
    platform::Platform &platform() { return platform_; }

    FakeClock clock;
    FakeScreen screen;
    RecordingMessageBoxes messages;
    FakePowerSaving power;
    FakeNetwork network;
    platform::CurlDownloader downloader; // real: tests serve files on loopback
    RecordingProgramStarter programs;
    platform::LinuxProcessTable processes; // real: tests start harmless processes of their own
    RecordingCommandInterpreter commands;
    RecordingNestedDisplay nested_display;
    RecordingSpeech speech;
    RecordingHostKeyboard host_keyboard;

private:
    platform::Platform platform_;
};
