#include "client/database/DatabaseWorker.h"

#include <chrono>

namespace {

// A statement never runs longer than the client library's time-outs allow.
std::chrono::seconds longest_statement(const DatabaseSettings &settings) {
    return std::chrono::seconds(settings.connect + settings.read + settings.write);
}

} // namespace

DatabaseWorker::DatabaseWorker(DatabaseSettings settings, ErrorDisplay show_error, QObject *parent)
    : WorkerThread(longest_statement(settings), parent), show_error_(std::move(show_error)),
      db_(std::make_shared<Database>(settings)) {}

DatabaseWorker::~DatabaseWorker() = default;
