// Pins named text constants (notification names, keys) to their texts: each
// constant must equal its text, and no two constants may share one. A
// changed text would be a notification its old observers no longer hear.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct PinnedName {
  const char* constant;
  const char* text;
};

inline void expectPinnedNames(const std::vector<PinnedName>& names) {
  std::set<std::string> seen;
  for (const PinnedName& n : names) {
    SCOPED_TRACE(n.text);
    EXPECT_STREQ(n.constant, n.text);
    EXPECT_TRUE(seen.insert(n.constant).second) << "two constants share a text";
  }
}

}  // namespace testsupport
