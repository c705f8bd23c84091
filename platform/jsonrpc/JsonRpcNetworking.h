// Process networking start-up and clean-up for JSON-RPC clients.
// Every request thread calls init() before it talks and cleanup() when done.
// On POSIX systems sockets need no preparation, so init() succeeds and
// cleanup() does nothing, unless a test made init() fail.
// Safe from any thread.
#pragma once

namespace networking {

// True when the process can use the network.
bool init();
// Undoes one init(); does nothing on POSIX systems.
void cleanup();

// For tests: while set, init() fails as if the network were unavailable.
void setInitFailsForTesting(bool fails);

}  // namespace networking
