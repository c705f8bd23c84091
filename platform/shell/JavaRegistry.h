// The in-process backend of the Java bridge: C++ handlers that stand in for
// static Java methods, keyed by (class, method, signature). The tests and the
// desktop host register them; the bridge calls them while the registry is the
// backend (JavaBridge.h).
//
// Every call that reaches the registry is recorded, found or not, with its
// arguments, so tests can check what was asked and how often. The record keeps
// the most recent 10000 calls.
//
// All functions are thread-safe. Handlers run on the calling thread, outside
// the registry's lock, so a handler may call the bridge again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/JavaBridge.h"

namespace shell {

// A stand-in method: gets the call's arguments (already checked against the
// signature) and returns the result (ignored for void methods). A result of
// another kind than the signature's is replaced by the default and logged.
using JavaHandler = std::function<JavaValue(const JavaArgs& args)>;

struct JavaCall {
  std::string className;
  std::string method;
  std::string signature;
  JavaArgs args;
  bool found = false;  // a handler ran
};

class JavaRegistry {
 public:
  // Registers (or replaces) the handler of a method. False, and nothing
  // registered, when the signature is not one the bridge supports.
  static bool add(const std::string& className, const std::string& method, const std::string& signature,
                  JavaHandler handler);
  // Removes one method; false when it was not registered.
  static bool remove(const std::string& className, const std::string& method, const std::string& signature);
  // Removes every method of a class.
  static void removeClass(const std::string& className);
  // Removes every handler (the record stays).
  static void clear();
  static bool has(const std::string& className, const std::string& method, const std::string& signature);

  // The recorded calls, oldest first.
  static std::vector<JavaCall> calls();
  // The recorded calls of one method (any signature), oldest first.
  static std::vector<JavaCall> callsOf(const std::string& className, const std::string& method);
  static void clearCalls();

  // Runs the handler of a method, recording the call. False when there is no
  // handler (result untouched). Used by the bridge.
  static bool invoke(const std::string& className, const std::string& method, const std::string& signature,
                     const JavaArgs& args, JavaValue* result);
};

}  // namespace shell
