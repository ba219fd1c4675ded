// The two configuration files of the client's folder, and the unscrambling of
// their lines: whoever can write the folder writes these files.
#include "client/configuration/ConfigFiles.h"
#include "client/configuration/TextScrambler.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Network.h"

namespace {

// One adapter, so that the stored MAC text is compared with a list.
class OneAdapter : public platform::Network {
public:
    std::vector<platform::NetworkAdapter> adapters() const override {
        return {{"eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "192.168.1.10"}};
    }
    std::optional<QString> host_name() const override { return QString("poste"); }
    std::optional<QString> ipv4_address(const QString &) const override { return QString("192.168.1.10"); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::scratch_folder();
    unscramble_text(fuzz::bytes(data, size));

    fuzz::write_file(config_files::db_file_name, data, size);
    read_db_config();

    fuzz::write_file(config_files::mac_file_name, data, size);
    read_mac_config(OneAdapter());
    return 0;
}
