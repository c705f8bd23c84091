// The JNI backend: calls of static Java methods on a real VM, and JNI_OnLoad.
#include <atomic>
#include <map>
#include <tuple>

#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"
#include "shell/JavaBackends.h"
#include "shell/Jni.h"

namespace shell {

namespace {
std::atomic<JavaVM*> gVm{nullptr};

// Lookups shared by all threads, since class global refs and method ids are not tied to one thread
// as local refs are. Holding a global ref also keeps its class loaded, and the method ids stay
// valid only as long as that is so.
struct Cache {
  engine::Mutex mutex;
  jobject classLoader GUARDED_BY(mutex) = nullptr;  // global ref
  jmethodID loadClass GUARDED_BY(mutex) = nullptr;
  std::map<std::string, jclass> classes GUARDED_BY(mutex);  // global refs
  std::map<std::tuple<std::string, std::string, std::string>, jmethodID> methods GUARDED_BY(mutex);
};

Cache& cache() {
  static Cache* c = new Cache;  // never freed: attached threads may call during exit
  return *c;
}

// Detaches the thread at its end when the bridge attached it.
struct Attachment {
  // Set by jniEnv only when it attached the thread itself. It stays null on threads that were
  // already attached, so those are not detached from here.
  JavaVM* vm = nullptr;
  ~Attachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local Attachment tAttachment;

// Clears a pending exception; true when there was one.
bool clearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// A global ref to the class, from the cache, FindClass, or the kept class loader.
jclass findClass(JNIEnv* env, const std::string& name) {
  // The lock covers the map accesses but not the JNI lookups, because loading a class can run Java
  // code that calls back into the bridge. Two threads may therefore look up the same class at
  // once, which the insertion at the end settles.
  Cache& c = cache();
  {
    engine::MutexLock lock(c.mutex);
    auto it = c.classes.find(name);
    if (it != c.classes.end()) return it->second;
  }
  jclass local = env->FindClass(name.c_str());
  // A failed FindClass leaves an exception pending, and it has to be cleared before the class
  // loader can be called.
  if (clearException(env)) local = nullptr;
  if (!local) {
    jobject loader;
    jmethodID loadClass;
    {
      engine::MutexLock lock(c.mutex);
      loader = c.classLoader;
      loadClass = c.loadClass;
    }
    if (loader && loadClass) {
      // ClassLoader.loadClass wants dots where FindClass wants slashes: "java/lang/String" becomes
      // "java.lang.String".
      std::string dotted = name;
      for (char& ch : dotted) {
        if (ch == '/') ch = '.';
      }
      jstring jname = utf8ToJstring(env, dotted);
      local = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, jname));
      if (clearException(env)) local = nullptr;
      env->DeleteLocalRef(jname);
    }
  }
  // A miss is not cached, so the next call for this class searches again.
  if (!local) return nullptr;
  // The local ref ends with the current frame and is valid on this thread only, so the cache needs
  // a global one.
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  engine::MutexLock lock(c.mutex);
  // emplace keeps an existing entry, so every caller gets the ref that was stored first.
  auto inserted = c.classes.emplace(name, global);
  if (!inserted.second) env->DeleteGlobalRef(global);  // another thread was first
  return inserted.first->second;
}

jmethodID findStaticMethod(JNIEnv* env, jclass cls, const std::string& className, const std::string& method,
                           const std::string& signature) {
  // Works like findClass: cached under the lock, looked up outside it, misses not kept.
  // GetStaticMethodID can initialize the class and so run its static Java code. If two threads
  // store the same key, they store the same id.
  Cache& c = cache();
  auto key = std::make_tuple(className, method, signature);
  {
    engine::MutexLock lock(c.mutex);
    auto it = c.methods.find(key);
    if (it != c.methods.end()) return it->second;
  }
  jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
  if (clearException(env)) id = nullptr;
  if (!id) return nullptr;
  engine::MutexLock lock(c.mutex);
  c.methods[key] = id;
  return id;
}

// Returns null when the class or the array cannot be had.
jobjectArray toJavaArray(JNIEnv* env, const std::vector<std::string>& list) {
  jclass stringClass = env->FindClass("java/lang/String");
  if (!stringClass) return nullptr;
  jobjectArray array = env->NewObjectArray(static_cast<jsize>(list.size()), stringClass, nullptr);
  for (std::size_t i = 0; array && i < list.size(); ++i) {
    jstring s = utf8ToJstring(env, list[i]);
    env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
    // Freed in each round so that a long list does not fill the local frame, which jniInvoke sizes
    // by the number of arguments and not by list lengths.
    env->DeleteLocalRef(s);
  }
  return array;
}

// A null array gives an empty list and a null element gives "". Element refs are freed one by one,
// as in toJavaArray.
std::vector<std::string> fromJavaArray(JNIEnv* env, jobjectArray array) {
  std::vector<std::string> out;
  if (!array) return out;
  jsize n = env->GetArrayLength(array);
  for (jsize i = 0; i < n; ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    out.push_back(jstringToUtf8(env, s));
    if (s) env->DeleteLocalRef(s);
  }
  return out;
}

// Expects a code point up to 0x10FFFF; surrogates are replaced by the caller. Example: 0x20AC
// takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character at text[i]; advances i. U+FFFD for a bad byte.
uint32_t nextCodePoint(const std::string& text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  // The lead byte's top bits give the number of bytes that follow: 0xE2 >> 4 is 0xE, so 2. A stray
  // continuation byte such as 0x82 matches nothing and gives -1.
  int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
  if (extra == 0) {
    ++i;
    return b0;
  }
  // Only one byte is consumed, so decoding resumes at the next: a text ending in E2 82 gives two
  // U+FFFD.
  if (extra < 0 || i + extra >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
  uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    // The byte that breaks the sequence is not swallowed: C3 41 gives U+FFFD and then 'A'.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Smallest code point that needs each length. A lower one is an overlong form: C0 80 decodes to
  // 0, below 0x80, and becomes a single U+FFFD, as i has already passed the whole sequence.
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  i += extra + 1;
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}
}  // namespace

void useJavaVM(JavaVM* vm) {
  // Stored first because jniEnv below reads it. With null the backend choice stays as it was, and
  // calls sent to JNI are then skipped for want of an environment.
  gVm.store(vm);
  if (!vm) return;
  JNIEnv* env = jniEnv();
  if (env) {
    // Keep the class loader of this (Java) thread: threads attached from native
    // code see only the system classes through FindClass.
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID current =
        threadClass ? env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jmethodID getLoader =
        threadClass ? env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;")
                    : nullptr;
    jobject thread = current ? env->CallStaticObjectMethod(threadClass, current) : nullptr;
    jobject loader = thread && getLoader ? env->CallObjectMethod(thread, getLoader) : nullptr;
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;")
                    : nullptr;
    clearException(env);
    Cache& c = cache();
    engine::MutexLock lock(c.mutex);
    if (c.classLoader) env->DeleteGlobalRef(c.classLoader);
    // The loader must outlive this call and serve other threads, hence the global ref. Without a
    // loader, findClass has FindClass alone.
    c.classLoader = loader ? env->NewGlobalRef(loader) : nullptr;
    c.loadClass = loadClass;
  }
  // Switched last, so that calls moving from the registry to JNI find the VM and the class loader
  // already stored.
  detail::selectJniBackend();
}

JavaVM* javaVM() { return gVm.load(); }

JNIEnv* jniEnv() {
  JavaVM* vm = gVm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  // GetEnv tells whether this thread is attached: JNI_OK gives its environment, JNI_EDETACHED
  // leads to attaching, and another status, such as an unsupported version, gives nullptr.
  jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (status == JNI_OK) return env;
  if (status != JNI_EDETACHED) return nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  // Arms the detach at thread end. Later calls on this thread return at JNI_OK and leave it alone.
  tAttachment.vm = vm;
  return env;
}

std::string jstringToUtf8(JNIEnv* env, jstring s) {
  std::string out;
  if (!env || !s) return out;
  jsize n = env->GetStringLength(s);
  // Reads UTF-16 units rather than GetStringUTFChars, whose modified UTF-8 writes characters
  // beyond the basic plane as two 3-byte surrogates.
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) return out;
  for (jsize i = 0; i < n; ++i) {
    uint32_t u = chars[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;  // unpaired surrogate
    }
    appendUtf8(out, u);
  }
  env->ReleaseStringChars(s, chars);
  return out;
}

jstring utf8ToJstring(JNIEnv* env, const std::string& text) {
  std::u16string units;
  // The byte count is enough room: no byte yields more than one unit, and a 4-byte character
  // yields two.
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = nextCodePoint(text, i);
    if (cp >= 0x10000) {
      // Splits into a pair, the reverse of jstringToUtf8: 0x1F600 leaves 0xF600, whose upper bits
      // 0x3D give D83D and lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      units += static_cast<char16_t>(0xD800 + (cp >> 10));
      units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      units += static_cast<char16_t>(cp);
    }
  }
  // The length is passed explicitly, so zero characters inside the text are kept.
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

namespace detail {

bool jniInvoke(const std::string& className, const std::string& method, const std::string& signature,
               const JavaSignature& parsed, const JavaArgs& args, JavaValue* result) {
  JNIEnv* env = jniEnv();
  if (!env) return false;
  // A frame for the local refs: a thread attached from native code never
  // returns to Java, so they would otherwise pile up.
  if (env->PushLocalFrame(static_cast<jint>(16 + 2 * args.size())) != 0) {
    clearException(env);
    return false;
  }
  bool ran = false;
  jclass cls = findClass(env, className);
  jmethodID id = cls ? findStaticMethod(env, cls, className, method, signature) : nullptr;
  if (id) {
    // One slot per argument, read with parsed.args at the same index; callStaticMethod has made
    // sure that the counts agree.
    std::vector<jvalue> jargs(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      const JavaValue& a = args[i];
      // Chosen by the parameter's kind and not the argument's: a double passed for "F" has to be
      // narrowed into the float slot, since the VM reads the slot the signature names.
      switch (parsed.args[i]) {
        case JavaValue::Kind::String:
          jargs[i].l = utf8ToJstring(env, a.text());
          break;
        case JavaValue::Kind::Int:
          jargs[i].i = a.intValue();
          break;
        case JavaValue::Kind::Bool:
          jargs[i].z = a.boolValue() ? JNI_TRUE : JNI_FALSE;
          break;
        case JavaValue::Kind::Float:
          jargs[i].f = static_cast<jfloat>(a.doubleValue());
          break;
        case JavaValue::Kind::Double:
          jargs[i].d = a.doubleValue();
          break;
        case JavaValue::Kind::StringArray:
          jargs[i].l = toJavaArray(env, a.list());
          break;
        case JavaValue::Kind::None:
          break;
      }
    }
    const jvalue* argv = jargs.empty() ? nullptr : jargs.data();
    JavaValue value;
    switch (parsed.result) {
      case JavaValue::Kind::None:
        env->CallStaticVoidMethodA(cls, id, argv);
        break;
      case JavaValue::Kind::String:
        // A null result becomes "". After a Java exception the returned reference is null too, so
        // the conversion makes no JNI call while the exception is pending.
        value =
            JavaValue(jstringToUtf8(env, static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, argv))));
        break;
      case JavaValue::Kind::Bool:
        value = JavaValue(env->CallStaticBooleanMethodA(cls, id, argv) == JNI_TRUE);
        break;
      case JavaValue::Kind::Int:
        value = JavaValue(static_cast<int>(env->CallStaticIntMethodA(cls, id, argv)));
        break;
      case JavaValue::Kind::StringArray:
        value = JavaValue(
            fromJavaArray(env, static_cast<jobjectArray>(env->CallStaticObjectMethodA(cls, id, argv))));
        break;
      default:
        break;
    }
    // Must come before control returns, or the exception would stay pending for the thread's next
    // JNI call.
    if (clearException(env)) {
      engine::log("[JavaBridge] %s.%s threw an exception", className.c_str(), method.c_str());
      value = defaultJavaResult(parsed.result);
    }
    // A method that threw still counts as run: the caller gets the default value with *found true.
    ran = true;
    if (result) *result = std::move(value);
  }
  // Frees the argument and result refs together. The value is already held in C++ strings, and cls
  // is a cached global ref, so both outlast the frame.
  env->PopLocalFrame(nullptr);
  return ran;
}

}  // namespace detail
}  // namespace shell

// The VM hands itself over when the Java shell loads the library.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  // Runs on the Java thread that is loading the library, which gives useJavaVM the attached thread
  // it needs.
  shell::useJavaVM(vm);
  // The version the library asks of the VM, the same one jniEnv passes to GetEnv.
  return JNI_VERSION_1_6;
}
