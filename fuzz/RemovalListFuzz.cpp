// removemaj.txt, from an update archive: every name it gives must stay inside
// the client's folder, or the whole list is refused.
#include "fuzz/FuzzSupport.h"
#include "updater/ConfinedPath.h"
#include "updater/RemovalList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString &folder = fuzz::scratch_folder();
    fuzz::write_file(removal_list_name, data, size);
    const RemovalList list = read_removal_list(folder);
    for (const QString &name : list.names)
        if (!stays_inside(name) || name.startsWith('/') || name.split('/').contains(".."))
            std::abort();
    return 0;
}
