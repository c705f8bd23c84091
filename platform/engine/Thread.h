// Which thread is the main thread. The first call of markMainThread() (made by
// the director, the host or a test's main) fixes it; until then the thread
// that first asks isMainThread() is taken as the main thread.
#pragma once

namespace engine {

void markMainThread();
bool isMainThread();

}  // namespace engine
