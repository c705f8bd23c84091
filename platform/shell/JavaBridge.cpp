/*
 * Turns a static Java call, named by class, method and signature, into a checked call on the
 * current backend, and gives the caller a value of the expected kind. The typed functions go
 * through typed(), which compares the signature's result with the kind they unwrap;
 * callStaticMethod then parses the signature, checks the arguments and sends the call to JNI or
 * the registry. The backends rely on those checks and do not repeat them. The shared state is the
 * atomic backend choice, read once per dispatched call, so a switch affects later calls and not
 * one already under way.
 */
#include "shell/JavaBridge.h"

#include <atomic>
#include <cstdio>

#include "engine/Log.h"
#include "shell/JavaBackends.h"
#include "shell/JavaRegistry.h"

namespace shell {

namespace {
// Atomic because one thread may switch the backend while others are calling.
std::atomic<JavaBackend> gBackend{JavaBackend::Registry};

// Reads one type at signature[i]; advances i. None with ok=false when unknown.
JavaValue::Kind readType(const std::string& s, std::size_t& i, bool& ok) {
  // An object type must match in full, so "Ljava/lang/Object;" ends with ok false. compare() clips
  // at the end of s, so a cut-off name is simply unequal.
  static const std::string kString = "Ljava/lang/String;";
  static const std::string kStringArray = "[Ljava/lang/String;";
  if (i >= s.size()) {
    ok = false;
    return JavaValue::Kind::None;
  }
  switch (s[i]) {
    case 'I':
      ++i;
      return JavaValue::Kind::Int;
    case 'Z':
      ++i;
      return JavaValue::Kind::Bool;
    case 'F':
      ++i;
      return JavaValue::Kind::Float;
    case 'D':
      ++i;
      return JavaValue::Kind::Double;
    case 'L':
      if (s.compare(i, kString.size(), kString) == 0) {
        i += kString.size();
        return JavaValue::Kind::String;
      }
      break;
    case '[':
      if (s.compare(i, kStringArray.size(), kStringArray) == 0) {
        i += kStringArray.size();
        return JavaValue::Kind::StringArray;
      }
      break;
    default:
      break;
  }
  ok = false;
  return JavaValue::Kind::None;
}

// Whether an argument may be passed for a parameter of the given kind. A float
// parameter also takes a double argument (and the other way round).
bool argFits(JavaValue::Kind param, const JavaValue& arg) {
  // An int does not fit a real parameter: for "F", JavaValue(1) is refused and JavaValue(1.0) is
  // taken.
  if (param == arg.kind()) return true;
  bool paramReal = param == JavaValue::Kind::Float || param == JavaValue::Kind::Double;
  bool argReal = arg.kind() == JavaValue::Kind::Float || arg.kind() == JavaValue::Kind::Double;
  return paramReal && argReal;
}

// Checks the result kind before the call, so a mismatch never runs the method: callStaticIntMethod
// with "()Z" logs and yields 0. An unsupported signature passes on to callStaticMethod, which logs
// it and returns a None value, whose accessors still give the defaults.
JavaValue typed(const std::string& className, const std::string& method, const std::string& signature,
                std::initializer_list<JavaValue> args, JavaValue::Kind expected) {
  JavaSignature sig = parseJavaSignature(signature);
  if (sig.valid && sig.result != expected) {
    engine::log("[JavaBridge] %s.%s%s called for another result kind", className.c_str(), method.c_str(),
                signature.c_str());
    return defaultJavaResult(expected);
  }
  return callStaticMethod(className, method, signature, JavaArgs(args));
}
}  // namespace

bool JavaValue::operator==(const JavaValue& o) const {
  // Kinds are compared first, so JavaValue(2.5f) and JavaValue(2.5) differ although both hold 2.5
  // in double_.
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::None:
      return true;
    case Kind::String:
      return text_ == o.text_;
    case Kind::Int:
      return int_ == o.int_;
    case Kind::Bool:
      return bool_ == o.bool_;
    case Kind::Float:
    case Kind::Double:
      return double_ == o.double_;
    case Kind::StringArray:
      return list_ == o.list_;
  }
  return false;
}

std::string JavaValue::describe() const {
  char buf[64];
  switch (kind_) {
    case Kind::None:
      return "void";
    case Kind::String:
      return "s:" + text_;
    case Kind::Int:
      return "i:" + std::to_string(int_);
    case Kind::Bool:
      return bool_ ? "b:1" : "b:0";
    case Kind::Float:
    case Kind::Double:
      // %g keeps six significant digits: 1234567.0 reads "d:1.23457e+06", so unequal values can
      // share a description.
      std::snprintf(buf, sizeof buf, "d:%g", double_);
      return buf;
    case Kind::StringArray: {
      std::string out = "a:[";
      for (std::size_t i = 0; i < list_.size(); ++i) out += (i ? "," : "") + list_[i];
      return out + "]";
    }
  }
  return "?";
}

JavaSignature parseJavaSignature(const std::string& s) {
  JavaSignature sig;
  if (s.empty() || s[0] != '(') return sig;
  bool ok = true;
  std::size_t i = 1;
  while (ok && i < s.size() && s[i] != ')') sig.args.push_back(readType(s, i, ok));
  // i is at the end here when ')' is missing, as in "(I".
  if (!ok || i >= s.size()) return sig;
  ++i;  // ')'
  if (i < s.size() && s[i] == 'V') {
    sig.result = JavaValue::Kind::None;
    ++i;
  } else {
    sig.result = readType(s, i, ok);
    // Float and double are supported as arguments only; jniInvoke has no call for such a result.
    if (sig.result == JavaValue::Kind::Float || sig.result == JavaValue::Kind::Double) ok = false;
  }
  // Trailing text makes the signature invalid: "(I)VX" stops at 4 of 5.
  sig.valid = ok && i == s.size();
  return sig;
}

// Each default carries its kind, so it compares equal to a real result of the same value; None
// gives the empty value.
JavaValue defaultJavaResult(JavaValue::Kind kind) {
  switch (kind) {
    case JavaValue::Kind::String:
      return JavaValue(std::string());
    case JavaValue::Kind::Int:
      return JavaValue(0);
    case JavaValue::Kind::Bool:
      return JavaValue(false);
    case JavaValue::Kind::Float:
      return JavaValue(0.0f);
    case JavaValue::Kind::Double:
      return JavaValue(0.0);
    case JavaValue::Kind::StringArray:
      return JavaValue(std::vector<std::string>());
    case JavaValue::Kind::None:
      break;
  }
  return JavaValue();
}

JavaValue callStaticMethod(const std::string& className, const std::string& method,
                           const std::string& signature, const JavaArgs& args, bool* found) {
  // Set first so that the early returns below report the call as not run.
  if (found) *found = false;
  JavaSignature sig = parseJavaSignature(signature);
  if (!sig.valid) {
    engine::log("[JavaBridge] unsupported signature %s for %s.%s", signature.c_str(), className.c_str(),
                method.c_str());
    return JavaValue();
  }
  JavaValue fallback = defaultJavaResult(sig.result);
  // The counts are compared first: when they differ the loop is skipped, so sig.args[i] stays in
  // range.
  bool argsOk = args.size() == sig.args.size();
  for (std::size_t i = 0; argsOk && i < args.size(); ++i) argsOk = argFits(sig.args[i], args[i]);
  if (!argsOk) {
    engine::log("[JavaBridge] arguments do not match %s for %s.%s", signature.c_str(), className.c_str(),
                method.c_str());
    return fallback;
  }
  JavaValue result;
  bool ran = gBackend.load() == JavaBackend::Jni
                 ? detail::jniInvoke(className, method, signature, sig, args, &result)
                 : JavaRegistry::invoke(className, method, signature, args, &result);
  if (found) *found = ran;
  if (!ran) return fallback;
  // A handler for a void method may return something; it is dropped here instead of failing the
  // kind check below.
  if (sig.result == JavaValue::Kind::None) return JavaValue();
  // A registry handler can return any kind. *found stays true in this case, since the handler did
  // run.
  if (result.kind() != sig.result) {
    engine::log("[JavaBridge] %s.%s gave a result of another kind", className.c_str(), method.c_str());
    return fallback;
  }
  return result;
}

void callStaticVoidMethod(const std::string& className, const std::string& method,
                          const std::string& signature, std::initializer_list<JavaValue> args) {
  typed(className, method, signature, args, JavaValue::Kind::None);
}

std::string callStaticStringMethod(const std::string& className, const std::string& method,
                                   const std::string& signature, std::initializer_list<JavaValue> args) {
  return typed(className, method, signature, args, JavaValue::Kind::String).text();
}

bool callStaticBooleanMethod(const std::string& className, const std::string& method,
                             const std::string& signature, std::initializer_list<JavaValue> args) {
  return typed(className, method, signature, args, JavaValue::Kind::Bool).boolValue();
}

int callStaticIntMethod(const std::string& className, const std::string& method, const std::string& signature,
                        std::initializer_list<JavaValue> args) {
  return typed(className, method, signature, args, JavaValue::Kind::Int).intValue();
}

std::vector<std::string> callStaticStringArrayMethod(const std::string& className, const std::string& method,
                                                     const std::string& signature,
                                                     std::initializer_list<JavaValue> args) {
  return typed(className, method, signature, args, JavaValue::Kind::StringArray).list();
}

JavaBackend javaBackend() { return gBackend.load(); }

// Leaves the VM in place; another useJavaVM call makes JNI the backend again.
void useJavaRegistry() { gBackend.store(JavaBackend::Registry); }

namespace detail {
void selectJniBackend() { gBackend.store(JavaBackend::Jni); }
}  // namespace detail

}  // namespace shell
