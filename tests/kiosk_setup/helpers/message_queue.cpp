// The POSIX message queues of the account that runs it: one left with a
// message in it, or looked for.
//
//   message_queue leave NAME   makes the queue /NAME (mode 600) with a message
//   message_queue read NAME    prints the message of /NAME, or nothing when
//                              there is no such queue
#include <fcntl.h>
#include <mqueue.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    const std::string name = std::string("/") + argv[2];
    if (std::strcmp(argv[1], "leave") == 0) {
        mq_attr attributes{};
        attributes.mq_maxmsg = 4;
        attributes.mq_msgsize = 64;
        const mqd_t queue = mq_open(name.c_str(), O_CREAT | O_WRONLY, 0600, &attributes);
        if (queue == static_cast<mqd_t>(-1))
            return 1;
        const char message[] = "the last visitor's message";
        const int sent = mq_send(queue, message, sizeof message - 1, 0);
        mq_close(queue);
        return sent == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[1], "read") == 0) {
        const mqd_t queue = mq_open(name.c_str(), O_RDONLY | O_NONBLOCK);
        if (queue == static_cast<mqd_t>(-1))
            return errno == ENOENT ? 0 : 1;
        char message[64] = {};
        const ssize_t got = mq_receive(queue, message, sizeof message, nullptr);
        mq_close(queue);
        if (got > 0)
            std::printf("%.*s\n", static_cast<int>(got), message);
        return 0;
    }
    return 2;
}
