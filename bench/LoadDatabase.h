#pragma once

#include <cstdint>
#include <map>

namespace bench {

// The load simulator's database on the private server, and its one espace.
inline constexpr const char *load_database = "kiolan_bench_load";
inline constexpr const char *load_espace = "Espace charge";

// The shared tables with one espace without plans (unlimited time), one room,
// and a computer and a visitor account for each simulated workstation.
void create_load_database(int workstations);

// The reservation rows closed with their charge: each row's minutes.
std::map<std::uint32_t, std::uint32_t> closed_charges();

} // namespace bench
