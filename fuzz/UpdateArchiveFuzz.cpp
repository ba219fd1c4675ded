// Update archives (ZIP files from the update server), as bytes: extracted with
// their paths confined to the extraction folder.
#include "fuzz/ExtractionCheck.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::write_file("update.zip", data, size);
    fuzz::extract_and_check(fuzz::scratch_folder() + "/update.zip");
    return 0;
}
