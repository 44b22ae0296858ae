// Whether the machine is on a network, as the system's network monitor sees
// it.
#pragma once

namespace platform {

// False only when the monitor reports no network at all; true when it
// reports one, and also when there is no monitor to ask (the connection
// attempt then decides).
bool IsNetworkAlive();

} // namespace platform
