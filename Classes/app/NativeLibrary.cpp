// The shared native library that the Java shell loads. Everything it exports
// (JNI_OnLoad and the Java_* natives) lives in the layers linked into it whole;
// this file only gives the library its version tag.
extern "C" __attribute__((visibility("default"))) const char* HarlowTideBingoNativeVersion() {
  return "1.0.0";
}
