#pragma once

#include <QString>

#include <vector>

namespace platform {

// A running process as the process table shows it.
struct ProcessInfo {
    qint64 pid = 0;
    // The base name of its executable file, for instance "explorer.exe".
    QString executable_name;
    // The full path of its executable file; empty when only argv[0] tells the name.
    QString executable_path;
};

// The system's list of running processes and their immediate termination.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // Every process whose executable name can be found, in no particular order.
    virtual std::vector<ProcessInfo> processes() const = 0;
    // Ends the process at once; false when it is gone or may not be ended.
    virtual bool terminate(qint64 pid) = 0;
};

// /proc: the executable name is the base name of /proc/PID/exe, else of argv[0]
// (processes of other users hide their exe link). Termination is SIGKILL.
class LinuxProcessTable : public ProcessTable {
public:
    std::vector<ProcessInfo> processes() const override;
    bool terminate(qint64 pid) override;
};

} // namespace platform
