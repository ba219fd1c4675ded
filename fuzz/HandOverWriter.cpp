/*
 * Builds the client's hand-over values and formats them, discarding the bytes.
 */
#include "fuzz/HandOverWriter.h"

#include "client/update/UpdaterFileWriter.h"

namespace fuzz {

void write_hand_over(const QString &app_dir, const QString &version, const QString &db_host) {
    updater_file_bytes(client_updater_file(app_dir, version, db_host));
}

} // namespace fuzz
