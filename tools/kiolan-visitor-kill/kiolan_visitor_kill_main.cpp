// kiolan-visitor-kill: ends every process of the kiosk visitor's account, or
// clears its kernel keyrings, from processes that the account's own programs
// can neither trace nor hold. Run as root by kiolan-visitor-stop and
// kiolan-visitor-reset.
//
//   kiolan-visitor-kill UID                   every process whose real user is
//                                             UID ended; exit 0 once none is
//                                             left, 1 (naming them) when some
//                                             are still there after 5 s or
//                                             when /proc cannot be read
//   kiolan-visitor-kill --clear-keyrings UID  the user, user session and
//                                             persistent keyrings of UID emptied,
//                                             or dropped where the account took
//                                             its own write permission away;
//                                             exit 1 when one of them is still
//                                             there with keys in it
//
// A process counts as running while any of its threads does: a main thread
// that called pthread_exit shows "Z (zombie)" in /proc/PID/status while the
// others run on, and must not be taken for a zombie.
//
// The kill is kill(-1, SIGKILL) sent by a process of the account itself: it
// reaches every process of the account in one pass of the kernel, during
// which none can fork, and a process with the signal pending cannot finish a
// fork. That process is a child forked by this one and dropped to the account
// with setgroups/setresgid/setresuid, without exec: it stays non-dumpable, so
// no program of the account may ptrace it, and it never runs a program the
// visitor could have changed. What the account can still do to it is send it
// a signal (it is the account's); this parent stays root, out of the
// visitor's reach, sends a stopped child SIGCONT and forks another round when
// one dies before its kill, until /proc shows no process of the account.
#include <dirent.h>
#include <grp.h>
#include <linux/keyctl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto give_up_after = std::chrono::seconds(5);
constexpr int refused = 2;

struct Account {
    uid_t uid;
    gid_t gid;
};

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// The account of a user id given in decimal: never root, a system account or nobody.
bool parse_account(const char *text, Account &account) {
    if (text == nullptr || *text < '1' || *text > '9' || std::strlen(text) > 10)
        return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1000 || value == 65534 || value > 0x7fffffffUL)
        return false;
    const passwd *entry = getpwuid(static_cast<uid_t>(value));
    if (entry == nullptr)
        return false;
    account = {entry->pw_uid, entry->pw_gid};
    return true;
}

// The real user id and state of a process or thread, from its status file.
bool read_status(const std::string &status_path, uid_t &uid, char &state) {
    std::ifstream status(status_path);
    std::string line;
    state = '?';
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0) {
            const auto letter = line.find_first_not_of(" \t", 6);
            if (letter != std::string::npos)
                state = line[letter];
        } else if (line.rfind("Uid:", 0) == 0) {
            uid = static_cast<uid_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
            return true;
        }
    }
    return false;
}

bool is_number(const std::string &name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

bool ended(char state) {
    return state == 'Z' || state == 'X';
}

// Whether a process whose main thread has ended still has a thread that runs.
// A task folder that cannot be read while the process is there counts as
// running: the kill is sent once more rather than a process missed.
bool thread_runs(const std::string &pid) {
    const std::string tasks = "/proc/" + pid + "/task";
    std::unique_ptr<DIR, DirCloser> folder(opendir(tasks.c_str()));
    if (!folder)
        return access(("/proc/" + pid).c_str(), F_OK) == 0;
    while (const dirent *entry = readdir(folder.get())) {
        const std::string tid = entry->d_name;
        uid_t owner = 0;
        char state = '?';
        if (is_number(tid) && read_status(tasks + "/" + tid + "/status", owner, state) && !ended(state))
            return true;
    }
    return false;
}

// The ids of the processes whose real user is the account and that still run
// (zombies run nothing: they wait for their parent), in found; false when
// /proc cannot be read, and so nothing can be said.
bool running_processes(uid_t uid, std::vector<std::string> &found) {
    found.clear();
    std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc)
        return false;
    errno = 0;
    while (const dirent *entry = readdir(proc.get())) {
        const std::string name = entry->d_name;
        uid_t owner = 0;
        char state = '?';
        if (is_number(name) && read_status("/proc/" + name + "/status", owner, state) && owner == uid &&
            (!ended(state) || thread_runs(name)))
            found.push_back(name);
        errno = 0;
    }
    return errno == 0;
}

// Drops this process to the account for good, and checks it.
bool become(const Account &account) {
    if (setgroups(0, nullptr) != 0 || setresgid(account.gid, account.gid, account.gid) != 0 ||
        setresuid(account.uid, account.uid, account.uid) != 0) {
        return false;
    }
    // The kernel makes a process non-dumpable when its ids change; said again
    // so that no setting of fs.suid_dumpable lets a tracer in.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    uid_t real = 0, effective = 0, saved = 0;
    return getresuid(&real, &effective, &saved) == 0 && real == account.uid && effective == account.uid &&
           saved == account.uid;
}

// Runs the job in a child dropped to the account, without exec, and waits for
// it until the deadline, sending it SIGCONT whenever the account stops it.
// The child's exit status, or -1 when it did not finish.
int run_as_account(const Account &account, Clock::time_point deadline, const std::function<int()> &job) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (!become(account))
            _exit(refused);
        _exit(job());
    }
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (done == child && WIFSTOPPED(status)) {
            kill(child, SIGCONT);
        } else if (done == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (done < 0) {
            return -1;
        } else if (Clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

int end_processes(const Account &account) {
    const auto deadline = Clock::now() + give_up_after;
    std::vector<std::string> left;
    if (!running_processes(account.uid, left)) {
        std::fprintf(stderr,
                     "kiolan-visitor-kill: /proc cannot be read: the processes of uid %u are not known\n",
                     static_cast<unsigned>(account.uid));
        return 1;
    }
    while (!left.empty()) {
        if (Clock::now() >= deadline) {
            std::string names;
            for (const auto &pid : left)
                names += " " + pid;
            std::fprintf(stderr, "kiolan-visitor-kill: processes of uid %u are still running after 5 s:%s\n",
                         static_cast<unsigned>(account.uid), names.c_str());
            return 1;
        }
        run_as_account(account, deadline, [] { return kill(-1, SIGKILL) == 0 || errno == ESRCH ? 0 : 1; });
        // The killed processes leave /proc once the kernel has ended them.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!running_processes(account.uid, left)) {
            std::fprintf(stderr, "kiolan-visitor-kill: /proc cannot be read any more\n");
            return 1;
        }
    }
    return 0;
}

long keyctl(int operation, unsigned long argument2, unsigned long argument3 = 0) {
    return syscall(SYS_keyctl, operation, argument2, argument3, 0UL, 0UL);
}

// Empties a keyring, or, where the account took its own write permission
// away from it, drops it: an invalidated keyring is gone at once, with the
// keys it holds, and the kernel makes the account a new empty one at its next
// use. Root cannot do either to a keyring of another user that refuses it
// (the kernel makes no exception for root there): this runs as the account.
bool clear_or_drop(long keyring) {
    return keyctl(KEYCTL_CLEAR, static_cast<unsigned long>(keyring)) == 0 ||
           keyctl(KEYCTL_INVALIDATE, static_cast<unsigned long>(keyring)) == 0;
}

// As the account: its user keyring, its user session keyring and its
// persistent keyring (where the kernel has them) emptied or dropped. A
// keyring that refuses both (the account also took away its search
// permission) stays, and with it whatever keys it holds: status 1.
int clear_keyrings_as_account() {
    int status = 0;
    const long persistent = keyctl(KEYCTL_GET_PERSISTENT, static_cast<unsigned long>(-1),
                                   static_cast<unsigned long>(KEY_SPEC_PROCESS_KEYRING));
    if (persistent >= 0) {
        if (!clear_or_drop(persistent))
            status = 1;
    } else if (errno != EOPNOTSUPP && errno != ENOSYS) {
        status = 1;
    }
    // The user keyring last: once it is dropped, the kernel finds no user
    // session keyring for this process any more.
    for (const long keyring : {long{KEY_SPEC_USER_SESSION_KEYRING}, long{KEY_SPEC_USER_KEYRING}}) {
        if (!clear_or_drop(keyring))
            status = 1;
    }
    return status;
}

int clear_keyrings(const Account &account) {
    const int status = run_as_account(account, Clock::now() + give_up_after, clear_keyrings_as_account);
    if (status != 0) {
        std::fprintf(stderr, "kiolan-visitor-kill: the keyrings of uid %u could not all be cleared\n",
                     static_cast<unsigned>(account.uid));
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kiolan-visitor-kill [--clear-keyrings] UID (as root; UID of a visitor account)\n");
    return refused;
}

} // namespace

int main(int argc, char **argv) {
    const bool keyrings = argc == 3 && std::strcmp(argv[1], "--clear-keyrings") == 0;
    if (argc != 2 && !keyrings)
        return usage();
    Account account{};
    if (!parse_account(argv[argc - 1], account))
        return usage();
    if (geteuid() != 0) {
        std::fprintf(stderr, "kiolan-visitor-kill: run it as root\n");
        return refused;
    }
    // Not even root's part of the kill shows its memory to anyone.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    return keyrings ? clear_keyrings(account) : end_processes(account);
}
