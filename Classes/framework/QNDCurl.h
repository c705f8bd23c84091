// libcurl's process-wide state and the options every transfer of the game sets.
//
// libcurl is initialised once for the process, with all features, before any
// transfer thread starts: a static initialiser does it when the library is
// loaded, and GlobalInit() repeats the guarantee for code that runs earlier.
// It is never cleaned up globally while the process runs, because a request,
// form-post or download thread may be inside a transfer at any time; the
// system frees libcurl's global state when the process ends.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>

namespace quandor {

class QNDCurl {
 public:
  // Initialises libcurl once (later calls only return the first result).
  // Safe from any thread. False when libcurl could not be initialised; every
  // transfer then fails and reports its failure.
  static bool GlobalInit();

  // What a transfer handle is made with, beside what every handle has.
  struct HandleOptions {
    const char* purpose = "transfer";  // names the handle in log lines
    long connectTimeoutMs = 0;         // 0: libcurl's default
    long transferTimeoutMs = 0;        // 0: no limit
    bool followRedirects = false;
    curl_off_t maxFileSize = 0;  // a reply announced as longer fails at once; 0: no cap
    // CURL_ERROR_SIZE bytes that receive libcurl's message for a failed
    // transfer (emptied here); owned by the caller, kept as long as the
    // handle. nullptr: none.
    char* errorBuffer = nullptr;
  };
  // A new easy handle for HTTP and HTTPS only (redirects included), with TLS
  // peer and host-name verification on, no signals, plain
  // connections not upgraded to TLS, and the options given. Every option is
  // checked: when libcurl refuses one, or no handle can be made, the failure
  // is logged with the purpose and the result is nullptr. The caller owns the
  // handle (curl_easy_cleanup). Any thread.
  static CURL* MakeHandle(const HandleOptions& options);

  // True for a 2xx HTTP status.
  static bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }
  // The HTTP status of the last transfer on handle; 0 when none arrived.
  static long ResponseStatus(CURL* handle);

  // Transfer time-outs are written in seconds. Milliseconds(s) is s seconds
  // in milliseconds as transfers should wait them: s * 1000 unless a test
  // shortened the second with SetSecondLengthMs (so that a 45 s time-out runs
  // in a fraction of a second). Safe from any thread.
  static long Milliseconds(int seconds);
  static void SetSecondLengthMs(int ms);

  // The largest reply body kept in memory (32 MiB unless changed). A transfer
  // whose reply grows beyond it is cut and fails. Safe from any thread.
  static std::size_t MaxReplyBytes();
  static void SetMaxReplyBytes(std::size_t bytes);
};

}  // namespace quandor
