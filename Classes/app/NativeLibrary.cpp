// The shared native library that the Java shell loads. Everything it exports
// (JNI_OnLoad and the Java_* natives, each declared JNIEXPORT, that is with
// default visibility) lives in the layers linked into it whole; this file is
// only the library's own translation unit. All other symbols stay hidden
// (-fvisibility=hidden and harlowtidebingo.map).
