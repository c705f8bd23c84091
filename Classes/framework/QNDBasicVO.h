// The framework's value-object base: a record read from, and written back to,
// an engine dictionary of strings (for example a record parsed from a server
// reply). A subclass reads its typed members in SetVOVariables with the
// SetVOVariable helpers and writes them back in SetVODictionary.
//
// Ownership: the constructor autoreleases the new object, so its creator
// holds it only through a retain of its own; the pool drains on the main
// thread. The parameters dictionary is retained.
//
// Not thread-safe: one thread at a time (normally the main thread).
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace quandor {

class QNDBasicVO : public engine::Object {
 public:
  QNDBasicVO();
  ~QNDBasicVO() override;

  virtual engine::Dictionary* getParameters() const { return parameters_; }
  // Retains the new dictionary and releases the old one; nothing when both
  // are the same object.
  virtual void setParameters(engine::Dictionary* parameters);
  // Reads the subclass's typed members from the parameters.
  virtual void SetVOVariables() = 0;
  // Writes them back into the parameters.
  virtual void SetVODictionary() = 0;

  // setParameters(dictionary), then SetVOVariables().
  void InitWithDictionary(engine::Dictionary* dictionary);
  // SetVODictionary(), then the parameters (not retained for the caller).
  engine::Dictionary* GetAsDictionary();

 protected:
  // Each reads the string under key (a missing key, or a value that is not a
  // string, reads as "") into the member:
  void SetVOVariable(bool* member, const std::string& key) const;         // false for "", "0", "false"
  void SetVOVariable(int* member, const std::string& key) const;          // leading integer, else 0
  void SetVOVariable(float* member, const std::string& key) const;        // leading number, else 0
  void SetVOVariable(double* member, const std::string& key) const;       // leading number, else 0
  void SetVOVariable(long* member, const std::string& key) const;         // the number truncated: "2.9" is 2
  void SetVOVariable(std::string* member, const std::string& key) const;  // the text
  // Store the dictionary's object under key when it is of the member's kind,
  // else null. Not retained: it lives as long as the parameters hold it.
  void SetVOCCObject(engine::Dictionary** member, const std::string& key) const;
  void SetVOCCObject(engine::Array** member, const std::string& key) const;

 private:
  std::string TextFor(const std::string& key) const;

  engine::Dictionary* parameters_ = nullptr;
};

}  // namespace quandor
