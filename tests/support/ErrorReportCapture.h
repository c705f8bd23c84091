// Collects the error reports made while it lives: it installs itself as the
// error reporter's sink (reports waiting from before are dropped) and removes
// the sink when it goes. Reports may arrive from any thread.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "framework/QNDErrorReporter.h"

namespace testsupport {

struct ErrorReport {
  std::string tag, message, owner;
  bool operator==(const ErrorReport& o) const {
    return tag == o.tag && message == o.message && owner == o.owner;
  }
};

inline std::ostream& operator<<(std::ostream& out, const ErrorReport& r) {
  return out << "{" << r.tag << " | " << r.message << " | " << r.owner << "}";
}

class ErrorReportCapture {
 public:
  ErrorReportCapture() {
    quandor::QNDErrorReporter::SetSink(
        [this](const std::string& tag, const std::string& message, const std::string& owner) {
          std::lock_guard<std::mutex> lock(mutex_);
          reports_.push_back({tag, message, owner});
        });
    clear();
  }
  ~ErrorReportCapture() { quandor::QNDErrorReporter::SetSink(nullptr); }
  ErrorReportCapture(const ErrorReportCapture&) = delete;
  ErrorReportCapture& operator=(const ErrorReportCapture&) = delete;

  std::vector<ErrorReport> reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ErrorReport> reports_;
};

}  // namespace testsupport
