/*
 * Keeps C++ handlers in a map keyed by class, method and signature, together with a bounded record
 * of calls. Registration and removal edit the map; invoke looks a handler up, records the call and
 * then runs the handler; the queries return copies. One mutex guards both containers and is
 * released before a handler runs. Calls that callStaticMethod refuses for their signature or
 * arguments never get here, so they are not recorded.
 */
#include "shell/JavaRegistry.h"

#include <deque>
#include <map>
#include <tuple>

#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"

namespace shell {

namespace {
using Key = std::tuple<std::string, std::string, std::string>;
constexpr std::size_t kMaxRecorded = 10000;

struct State {
  engine::Mutex mutex;
  std::map<Key, JavaHandler> handlers GUARDED_BY(mutex);
  std::deque<JavaCall> calls GUARDED_BY(mutex);
};

State& state() {
  static State* s = new State;  // never freed: handlers may run during exit
  return *s;
}
}  // namespace

bool JavaRegistry::add(const std::string& className, const std::string& method, const std::string& signature,
                       JavaHandler handler) {
  // An empty handler is refused too, so whatever invoke finds in the map can be run.
  if (!parseJavaSignature(signature).valid || !handler) {
    engine::log("[JavaBridge] cannot register %s.%s%s", className.c_str(), method.c_str(), signature.c_str());
    return false;
  }
  State& s = state();
  engine::MutexLock lock(s.mutex);
  // The signature is part of the key, so overloads are separate entries and adding again replaces
  // just the one.
  s.handlers[Key(className, method, signature)] = std::move(handler);
  return true;
}

bool JavaRegistry::remove(const std::string& className, const std::string& method,
                          const std::string& signature) {
  State& s = state();
  engine::MutexLock lock(s.mutex);
  return s.handlers.erase(Key(className, method, signature)) != 0;
}

void JavaRegistry::removeClass(const std::string& className) {
  State& s = state();
  engine::MutexLock lock(s.mutex);
  for (auto it = s.handlers.begin(); it != s.handlers.end();) {
    // erase returns the following iterator; the erased one can no longer be advanced.
    it = std::get<0>(it->first) == className ? s.handlers.erase(it) : std::next(it);
  }
}

void JavaRegistry::clear() {
  State& s = state();
  engine::MutexLock lock(s.mutex);
  s.handlers.clear();
}

bool JavaRegistry::has(const std::string& className, const std::string& method,
                       const std::string& signature) {
  State& s = state();
  engine::MutexLock lock(s.mutex);
  return s.handlers.count(Key(className, method, signature)) != 0;
}

std::vector<JavaCall> JavaRegistry::calls() {
  State& s = state();
  engine::MutexLock lock(s.mutex);
  // A copy, so the caller can read it while other threads add calls.
  return std::vector<JavaCall>(s.calls.begin(), s.calls.end());
}

std::vector<JavaCall> JavaRegistry::callsOf(const std::string& className, const std::string& method) {
  State& s = state();
  engine::MutexLock lock(s.mutex);
  std::vector<JavaCall> out;
  for (const JavaCall& c : s.calls) {
    if (c.className == className && c.method == method) out.push_back(c);
  }
  return out;
}

void JavaRegistry::clearCalls() {
  State& s = state();
  engine::MutexLock lock(s.mutex);
  s.calls.clear();
}

bool JavaRegistry::invoke(const std::string& className, const std::string& method,
                          const std::string& signature, const JavaArgs& args, JavaValue* result) {
  JavaHandler handler;
  {
    State& s = state();
    engine::MutexLock lock(s.mutex);
    auto it = s.handlers.find(Key(className, method, signature));
    // Copied so that it can run after the lock is released, even if another thread removes or
    // replaces it meanwhile.
    if (it != s.handlers.end()) handler = it->second;
    // Dropping the oldest before adding keeps the size at 10000 or less.
    if (s.calls.size() >= kMaxRecorded) s.calls.pop_front();
    // Recorded before the handler runs, so calls made by the handler come after its own in the
    // record.
    s.calls.push_back(JavaCall{className, method, signature, args, static_cast<bool>(handler)});
  }
  if (!handler) return false;
  JavaValue value = handler(args);
  if (result) *result = std::move(value);
  return true;
}

}  // namespace shell
