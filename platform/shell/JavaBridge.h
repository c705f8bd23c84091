// The bridge that calls static methods of the Java shell's classes.
//
// A method is named by its class ("com/quandor/qndjavalib/QNDFileSaver"), its
// name and its JNI signature ("(Ljava/lang/String;)Z"). The call goes to one
// of two backends:
//  - JNI: a real Java VM, once JNI_OnLoad (or useJavaVM) has handed one over;
//  - the registry (JavaRegistry.h): C++ handlers registered in-process, used
//    by the tests and the desktop host. This is the backend until a VM is given.
//
// A method that the backend does not have is skipped: its result is the
// default of its kind ("" for a text, false, 0, an empty list). So is a call
// whose arguments do not match the signature (logged, "[JavaBridge]").
//
// Supported signature parts: arguments String, int, boolean, float, double and
// String[]; results void, String, boolean, int and String[].
//
// Any thread may call; a JNI call attaches the calling thread to the VM when
// it is not attached yet (and detaches it when the thread ends). Java strings
// are copied into UTF-8 texts.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace shell {

// One argument or result of a Java call.
class JavaValue {
 public:
  enum class Kind { None, String, Int, Bool, Float, Double, StringArray };

  JavaValue() = default;
  JavaValue(const char* s) : kind_(Kind::String), text_(s ? s : "") {}
  JavaValue(std::string s) : kind_(Kind::String), text_(std::move(s)) {}
  JavaValue(int i) : kind_(Kind::Int), int_(i) {}
  JavaValue(bool b) : kind_(Kind::Bool), bool_(b) {}
  JavaValue(float f) : kind_(Kind::Float), double_(f) {}
  JavaValue(double d) : kind_(Kind::Double), double_(d) {}
  JavaValue(std::vector<std::string> list) : kind_(Kind::StringArray), list_(std::move(list)) {}

  Kind kind() const { return kind_; }
  // The value as the kind asks; the kind's default when it is another kind.
  const std::string& text() const { return text_; }
  int intValue() const { return int_; }
  bool boolValue() const { return bool_; }
  double doubleValue() const { return double_; }
  const std::vector<std::string>& list() const { return list_; }

  bool operator==(const JavaValue& o) const;
  bool operator!=(const JavaValue& o) const { return !(*this == o); }
  // A readable form for test messages: "s:abc", "i:5", "b:1", "d:2.5", "a:[x,y]".
  std::string describe() const;

 private:
  Kind kind_ = Kind::None;
  std::string text_;
  int int_ = 0;
  bool bool_ = false;
  double double_ = 0;
  std::vector<std::string> list_;
};

using JavaArgs = std::vector<JavaValue>;

// A parsed JNI method signature.
struct JavaSignature {
  std::vector<JavaValue::Kind> args;
  JavaValue::Kind result = JavaValue::Kind::None;  // None for void
  bool valid = false;
};
// Parses "(Ljava/lang/String;IZ)V" and the like; valid is false for anything
// outside the supported parts.
JavaSignature parseJavaSignature(const std::string& signature);
// The default result of a signature's result kind ("", false, 0, empty list).
JavaValue defaultJavaResult(JavaValue::Kind kind);

// Calls a static method. *found (when given) tells whether the backend had the
// method and ran it. The result is the method's, or the default when skipped.
JavaValue callStaticMethod(const std::string& className, const std::string& method,
                           const std::string& signature, const JavaArgs& args, bool* found = nullptr);

// Typed forms. Each returns the default of its kind when the method is skipped.
void callStaticVoidMethod(const std::string& className, const std::string& method,
                          const std::string& signature, std::initializer_list<JavaValue> args = {});
std::string callStaticStringMethod(const std::string& className, const std::string& method,
                                   const std::string& signature, std::initializer_list<JavaValue> args = {});
bool callStaticBooleanMethod(const std::string& className, const std::string& method,
                             const std::string& signature, std::initializer_list<JavaValue> args = {});
int callStaticIntMethod(const std::string& className, const std::string& method, const std::string& signature,
                        std::initializer_list<JavaValue> args = {});
std::vector<std::string> callStaticStringArrayMethod(const std::string& className, const std::string& method,
                                                     const std::string& signature,
                                                     std::initializer_list<JavaValue> args = {});

// Which backend takes the calls.
enum class JavaBackend { Registry, Jni };
JavaBackend javaBackend();
// Sends calls to the in-process registry (the default).
void useJavaRegistry();

}  // namespace shell
