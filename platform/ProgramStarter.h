#pragma once

#include <QString>

namespace platform {

// Starts another program without waiting for it.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // true when the program was started, detached, in working_folder.
    virtual bool start(const QString &program, const QString &working_folder) = 0;
};

class DetachedProgramStarter : public ProgramStarter {
public:
    bool start(const QString &program, const QString &working_folder) override;
};

} // namespace platform
