#include "platform/CommandWorker.h"

namespace platform {

namespace {

// A helper that has not ended by then is left to end with the process.
constexpr std::chrono::seconds longest_wait_at_exit(10);

} // namespace

CommandWorker::CommandWorker(QObject *parent) : WorkerThread(longest_wait_at_exit, parent) {}

} // namespace platform
