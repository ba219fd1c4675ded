// update.txt, downloaded from the update server: read by the client's update
// check and by relevo.
#include "fuzz/FuzzSupport.h"
#include "platform/ValueFile.h"
#include "updater/UpdateDescription.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::scratch_folder();
    fuzz::write_file("update.txt", data, size);
    // Both programs compare the same offered version with the client's.
    const auto values = platform::read_value_file_bytes("update.txt", "[update]", 4);
    const auto description =
        read_update_description("update.txt", "http://updates.invalid/kiolan/update.txt");
    if (description && (!values || description->offered_version != values->at(2).left(49)))
        std::abort();
    return 0;
}
