/*
 * Wires the test doubles into one platform::Platform by pointer and gives the fake network its
 * starting adapter. Platform holds the addresses of this object's own members, so it is usable
 * only while this FakePlatform lives. Tests change the public doubles directly and read back what
 * they recorded.
 */
#include "tests/support/FakePlatform.h"

#include "tests/support/TestDatabase.h"

FakePlatform::FakePlatform() {
    platform_.clock = &clock;
    platform_.screen = &screen;
    platform_.messages = &messages;
    platform_.power = &power;
    platform_.network = &network;
    platform_.downloader = &downloader;
    platform_.programs = &programs;
    platform_.processes = &processes;
    platform_.commands = &commands;
    platform_.nested_display = &nested_display;
    platform_.speech = &speech;
    platform_.host_keyboard = &host_keyboard;
    // The connection mode follows the suite (TestDatabase's suite_keeps_connection()), so fixtures
    // match the database setup they run under.
    platform_.settings.db_keep_connection = suite_keeps_connection();
    // The screens at their design size, where the layout's formulas are
    // written; the tests of the scale ask for the screen's own.
    platform_.settings.display_scale = 1;
}

FakeNetwork::FakeNetwork() {
    // The same first adapter as set_three_adapters(), with no IPv4 address.
    add_adapter("eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
}

std::optional<QString> FakeNetwork::ipv4_address(const QString &host) const {
    const auto found = ipv4_by_host.constFind(host);
    // A host that is not a key gives nullopt, so after set_unresolvable_host() every lookup fails.
    return found == ipv4_by_host.constEnd() ? std::nullopt : std::optional(*found);
}

QStringList FakeNetwork::three_mac_texts() {
    // Each text is the uppercase, dash-separated form of the matching address in
    // set_three_adapters(), in the same order.
    return {"00-1A-2B-3C-4D-5E", "3C-97-0E-12-AB-CD", "F0-DE-F1-00-00-01"};
}

void FakeNetwork::set_three_adapters() {
    // Cleared first, so the three replace whatever adapters were there, the default one included.
    adapter_list.clear();
    add_adapter("eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    add_adapter("wlan0", {0x3C, 0x97, 0x0E, 0x12, 0xAB, 0xCD});
    add_adapter("usb0", {0xF0, 0xDE, 0xF1, 0x00, 0x00, 0x01});
}

void FakeNetwork::add_adapter(const QString &name, std::array<std::uint8_t, 6> address, const QString &ipv4) {
    adapter_list.push_back({name, address, ipv4});
}
