#include "framework/QNDCurl.h"

#include <atomic>
#include <mutex>

namespace quandor {

namespace {
std::atomic<int> gSecondLengthMs{1000};
std::atomic<std::size_t> gMaxReplyBytes{32u << 20};
// Runs at load time, before main and so before any thread of ours.
[[maybe_unused]] const bool gInitialisedAtLoad = QNDCurl::GlobalInit();
}  // namespace

bool QNDCurl::GlobalInit() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; });
  return ok;
}

void QNDCurl::ApplyTransportSecurity(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
}

long QNDCurl::ResponseStatus(CURL* handle) {
  long status = 0;
  if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return 0;
  return status;
}

long QNDCurl::Milliseconds(int seconds) { return static_cast<long>(seconds) * gSecondLengthMs.load(); }

void QNDCurl::SetSecondLengthMs(int ms) { gSecondLengthMs.store(ms > 0 ? ms : 1000); }

std::size_t QNDCurl::MaxReplyBytes() { return gMaxReplyBytes.load(); }

void QNDCurl::SetMaxReplyBytes(std::size_t bytes) { gMaxReplyBytes.store(bytes); }

}  // namespace quandor
