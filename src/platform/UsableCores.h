// How many processors this process may run on.
#pragma once

namespace platform {

// The processors in this process's CPU affinity (what `taskset` or a
// container's cpuset allows), at least 1. The machine's whole count
// (std::thread::hardware_concurrency) overstates it wherever the process is
// pinned to fewer: worker pools sized by it only fight over the same cores.
unsigned usableCores();

} // namespace platform
