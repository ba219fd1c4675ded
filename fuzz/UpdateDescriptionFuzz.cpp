// update.txt, downloaded from the update server: read by the client's update
// check and by relevo.
#include "formats/UpdateDescription.h"
#include "fuzz/FuzzSupport.h"
#include "updater/UpdateOffer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::scratch_folder();
    fuzz::write_file("update.txt", data, size);
    // relevo's offer carries the version the client's check compares.
    const auto description = read_update_description("update.txt");
    const auto offer = read_update_offer("update.txt", "http://updates.invalid/kiolan/update.txt");
    if (offer && (!description || offer->offered_version != description->version))
        std::abort();
    return 0;
}
