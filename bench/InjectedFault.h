#pragma once

#include <cstdint>
#include <string>

// One fault put on the database or its path: when, what, for how long.
struct InjectedFault {
    std::int64_t begin_ms = 0, end_ms = 0;
    std::string kind;
    std::string detail;
};
