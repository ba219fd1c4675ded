// A program of the visitor's whose main thread ends while another thread runs
// on: /proc/PID/status then says "Z (zombie)" for the process, while its
// other thread still runs whatever the visitor wants. Prints the process id,
// then the main thread calls pthread_exit.
//
//   main_thread_exit
#include <pthread.h>
#include <unistd.h>

#include <cstdio>

namespace {

void *run_on(void *) {
    // Busy now and then, so that the thread is plainly running, not waiting.
    for (;;) {
        for (volatile unsigned spin = 0; spin < 1000000; ++spin) {
        }
        usleep(10000);
    }
    return nullptr;
}

} // namespace

int main() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, run_on, nullptr) != 0)
        return 1;
    std::printf("%d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    pthread_exit(nullptr);
}
