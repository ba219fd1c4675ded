#pragma once

#include "platform/LocalSettings.h"
#include "platform/ScreenLook.h"

namespace platform {

class Clock;
class ScreenInfo;
class MessageBoxes;
class PowerSaving;
class Network;
class Downloader;
class ProgramStarter;
class ProcessTable;
class CommandInterpreter;
class NestedDisplay;
class Speech;
class HostKeyboard;

// The operating-system services the client uses, passed in at construction so
// that tests can replace any of them. Non-owning: whoever builds a Platform
// keeps the services alive for as long as it is used.
struct Platform {
    Clock *clock = nullptr;
    ScreenInfo *screen = nullptr;
    MessageBoxes *messages = nullptr;
    PowerSaving *power = nullptr;
    Network *network = nullptr;
    Downloader *downloader = nullptr;
    ProgramStarter *programs = nullptr;
    ProcessTable *processes = nullptr;
    CommandInterpreter *commands = nullptr;
    // The visitor's own display, started for each session; used on the command worker.
    NestedDisplay *nested_display = nullptr;
    // None: nothing is said or sounded.
    Speech *speech = nullptr;
    // None: no chord is caught beyond the client's own windows.
    HostKeyboard *host_keyboard = nullptr;
    LocalSettings settings;
    ScreenLook look;
};

} // namespace platform
