// Counts the heap allocations of a test or benchmark program, to show that a hot path allocates
// nothing, and keeps the largest block asked for, to show that a count read from a file is checked
// before it is believed. AllocationCounter.cpp replaces the global operator new and delete; every test
// program links it (the velmora_allocation_counter library), a benchmark when its source includes this.
#pragma once

#include <cstddef>

namespace allocation_counter {

/// Number of allocations so far in this program.
std::size_t Count() noexcept;

/// The largest single block asked for since the last ResetLargest().
std::size_t Largest() noexcept;
void ResetLargest() noexcept;

}  // namespace allocation_counter
