// The kernel keyrings of the account that runs it: a key left in them, or
// looked for.
//
//   keyring_probe add NAME    adds the user key NAME to the user keyring and
//                             to the persistent keyring; prints where
//   keyring_probe find NAME   prints where the key NAME is: "user",
//                             "persistent", both or nothing
//   keyring_probe lock PERM   sets the permissions of the user keyring and of
//                             the persistent keyring to PERM (hexadecimal, as
//                             KEYCTL_SETPERM takes it: possessor, user, group,
//                             other), taking away what the reset would need
#include <linux/keyctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long keyctl(int operation, unsigned long a2, unsigned long a3 = 0, unsigned long a4 = 0,
            unsigned long a5 = 0) {
    return syscall(SYS_keyctl, operation, a2, a3, a4, a5);
}

// The persistent keyring of the account, or -1 where the kernel has none.
long persistent_keyring() {
    return keyctl(KEYCTL_GET_PERSISTENT, static_cast<unsigned long>(-1),
                  static_cast<unsigned long>(KEY_SPEC_PROCESS_KEYRING));
}

bool add(const char *name, long keyring) {
    const char secret[] = "the last visitor's secret";
    return syscall(SYS_add_key, "user", name, secret, sizeof secret - 1, keyring) >= 0;
}

bool holds(long keyring, const char *name) {
    return keyctl(KEYCTL_SEARCH, static_cast<unsigned long>(keyring), reinterpret_cast<unsigned long>("user"),
                  reinterpret_cast<unsigned long>(name), 0) >= 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    const char *name = argv[2];
    const long persistent = persistent_keyring();
    std::string where;
    if (std::strcmp(argv[1], "add") == 0) {
        if (!add(name, KEY_SPEC_USER_KEYRING))
            return 1;
        where = "user";
        if (persistent >= 0 && add(name, persistent))
            where += " persistent";
    } else if (std::strcmp(argv[1], "find") == 0) {
        if (holds(KEY_SPEC_USER_KEYRING, name))
            where = "user";
        if (persistent >= 0 && holds(persistent, name))
            where += where.empty() ? "persistent" : " persistent";
    } else if (std::strcmp(argv[1], "lock") == 0) {
        const unsigned long permissions = std::strtoul(argv[2], nullptr, 16);
        if (keyctl(KEYCTL_SETPERM, static_cast<unsigned long>(KEY_SPEC_USER_KEYRING), permissions) != 0)
            return 1;
        where = "user";
        if (persistent >= 0 &&
            keyctl(KEYCTL_SETPERM, static_cast<unsigned long>(persistent), permissions) == 0)
            where += " persistent";
    } else {
        return 2;
    }
    std::printf("%s\n", where.c_str());
    return 0;
}
