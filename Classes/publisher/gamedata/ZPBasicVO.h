// The base of every game-data value object: a record dictionary (as the JSON
// parser builds it from a backend reply) and typed members read from it by key.
//
// A subclass reads its members in SetVOVariables with the SetVOVariable
// readers, in the order of its keys; SetVODictionary writes them back (the
// game's value objects leave it empty).
//
// The readers accept what the parser makes of JSON values: numbers, booleans
// and strings arrive as engine strings. A key that is absent, or that holds a
// value of another kind (a container where a scalar is read, a scalar where a
// container is read), reads as 0, false, "" or null.
//
// Ownership: the constructor autoreleases the new object, so whoever keeps it
// retains it (normally the array that GetVOArray returns). The parameters are
// retained; container members point into them and are not retained.
//
// Threads: main thread (construction autoreleases).
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace zephrin {

class ZPBasicVO : public engine::Object {
 public:
  ZPBasicVO();
  ~ZPBasicVO() override;

  virtual engine::Dictionary* getParameters() const { return parameters_; }
  // Retains the new dictionary and releases the old one.
  virtual void setParameters(engine::Dictionary* parameters);
  // Reads the members from the parameters.
  virtual void SetVOVariables() = 0;
  // Writes the members back into the parameters.
  virtual void SetVODictionary() = 0;

  // setParameters(dictionary), then SetVOVariables().
  void InitWithDictionary(engine::Dictionary* dictionary);
  // SetVODictionary(), then the parameters (not retained for the caller).
  engine::Dictionary* GetAsDictionary();

  // The typed readings of one stored value (null reads as absent):
  static bool BoolValue(const engine::Object* value);  // false for "", "0", "false"
  // The leading integer of the text, clamped to int's range; a real number's
  // text is truncated ("2.9" is 2).
  static int IntValue(const engine::Object* value);
  static long long LongLongValue(const engine::Object* value);  // as IntValue, 64 bits
  static float FloatValue(const engine::Object* value);         // the leading number, else 0
  static double DoubleValue(const engine::Object* value);       // the leading number, else 0
  static std::string TextValue(const engine::Object* value);    // the text, else ""

 protected:
  // Each reads parameters[key] into the member as described above.
  void SetVOVariable(bool* member, const std::string& key) const;
  void SetVOVariable(int* member, const std::string& key) const;
  void SetVOVariable(float* member, const std::string& key) const;
  void SetVOVariable(double* member, const std::string& key) const;
  void SetVOVariable(long long* member, const std::string& key) const;
  void SetVOVariable(std::string* member, const std::string& key) const;
  // The container stored under key when it is of the member's kind, else null.
  // Neither copied nor retained: it lives as long as the parameters hold it.
  void SetVOVariable(engine::Dictionary** member, const std::string& key) const;
  void SetVOVariable(engine::Array** member, const std::string& key) const;

 private:
  const engine::Object* valueFor(const std::string& key) const;

  engine::Dictionary* parameters_ = nullptr;
};

}  // namespace zephrin
