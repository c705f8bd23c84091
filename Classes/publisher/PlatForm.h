// The store platform a publisher service runs for: the in-app manager picks
// its store by it and the analytics hub names it in events.
#pragma once

namespace zephrin {

enum PlatForm : int { PlatFormIOS = 0, PlatFormAndroid = 1, PlatFormAmazon = 2, PlatFormWindows = 3 };

}  // namespace zephrin
