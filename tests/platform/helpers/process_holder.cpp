// Holds a process that has ended from being reaped by its parent, as a
// process stuck in the kernel would: it traces the process (the kernel
// reports a traced process's end to its tracer first, and to its parent only
// once the tracer lets it go), says "held", and lets it go when its standard
// input closes.
//
//   process_holder PID
#include <sys/ptrace.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    const auto pid = static_cast<pid_t>(std::strtol(argv[1], nullptr, 10));
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
        std::perror("ptrace");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0)
        ;
    // The kernel detaches the process as this one ends.
    return 0;
}
