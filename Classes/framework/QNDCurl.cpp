/*
 * Prepares libcurl once and builds transfer handles that are either fully configured or not
 * returned at all. MakeHandle goes through GlobalInit itself, so it does not depend on the
 * load-time initialiser having run first. The time scale and the reply limit are process-wide
 * atomics, which MakeHandle does not read: callers convert time-outs with Milliseconds and pass
 * them in the options.
 */
#include "framework/QNDCurl.h"

#include <atomic>
#include <mutex>

#include "engine/Log.h"

namespace quandor {

namespace {
std::atomic<int> gSecondLengthMs{1000};
std::atomic<std::size_t> gMaxReplyBytes{32u << 20};
// Runs at load time, before main and so before any thread of ours.
[[maybe_unused]] const bool gInitialisedAtLoad = QNDCurl::GlobalInit();
}  // namespace

bool QNDCurl::GlobalInit() {
  // Being local to the function, the flag and result are usable even from another file's static
  // initialiser. Concurrent callers wait in call_once until the first has stored the result.
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; });
  return ok;
}

CURL* QNDCurl::MakeHandle(const HandleOptions& options) {
  CURL* handle = GlobalInit() ? curl_easy_init() : nullptr;
  if (!handle) {
    engine::log("QNDCurl: no transfer handle for %s", options.purpose);
    return nullptr;
  }
  CURLcode code = CURLE_OK;
  const char* failed = nullptr;
  // The first refusal stops the later settings, so code and failed describe the same option. The
  // value keeps its own type because curl_easy_setopt is variadic and reads a long, a pointer or a
  // curl_off_t according to the option.
  auto set = [&](const char* name, CURLoption option, auto value) {
    if (failed) return;
    code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK) failed = name;
  };
  if (options.errorBuffer) {
    options.errorBuffer[0] = '\0';
    set("error buffer", CURLOPT_ERRORBUFFER, options.errorBuffer);
  }
  set("protocols", CURLOPT_PROTOCOLS_STR, "http,https");
  set("redirect protocols", CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set("peer verification", CURLOPT_SSL_VERIFYPEER, 1L);
  set("host verification", CURLOPT_SSL_VERIFYHOST, 2L);
  set("no signals", CURLOPT_NOSIGNAL, 1L);
  set("TLS upgrade", CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
  if (options.connectTimeoutMs > 0)
    set("connect time-out", CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  if (options.transferTimeoutMs > 0) set("transfer time-out", CURLOPT_TIMEOUT_MS, options.transferTimeoutMs);
  if (options.followRedirects) set("redirects", CURLOPT_FOLLOWLOCATION, 1L);
  if (options.maxFileSize > 0) set("size cap", CURLOPT_MAXFILESIZE_LARGE, options.maxFileSize);
  if (!failed) return handle;
  engine::log("QNDCurl: %s for %s refused: %s", failed, options.purpose, curl_easy_strerror(code));
  // Frees the partly configured handle, so a refused option, such as peer verification, cannot
  // lead to a transfer running without it.
  curl_easy_cleanup(handle);
  return nullptr;
}

long QNDCurl::ResponseStatus(CURL* handle) {
  long status = 0;
  if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return 0;
  return status;
}

// 45 gives 45000 normally, or 450 after SetSecondLengthMs(10).
long QNDCurl::Milliseconds(int seconds) { return static_cast<long>(seconds) * gSecondLengthMs.load(); }

// Zero or a negative length restores the normal 1000.
void QNDCurl::SetSecondLengthMs(int ms) { gSecondLengthMs.store(ms > 0 ? ms : 1000); }

std::size_t QNDCurl::MaxReplyBytes() { return gMaxReplyBytes.load(); }

void QNDCurl::SetMaxReplyBytes(std::size_t bytes) { gMaxReplyBytes.store(bytes); }

}  // namespace quandor
