// The publisher's player record: the base every game's record fills.
//
// It keeps three dictionaries of framework strings (tagged with their kind),
// arrays and dictionaries:
//   - the stored values ("parameters"): the record as the backend last
//     confirmed it;
//   - the modified values: fields whose current value differs from the stored
//     one, rebuilt before each save and sent with "User.setData";
//   - the offsets: current minus stored for the counter fields, sent on their
//     own so that changes made elsewhere add up on the backend.
// A game's record moves its typed members in and out of these with the typed
// families below, and fills the nine pure hooks.
//
// Missing keys read as "" (false, 0, 0.0, empty text) in every comparison and
// sum. Ownership: the three dictionaries are retained by the record; the
// setters retain the new one and release the old. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace zephrin {

class ZPUserData : public engine::Object {
 public:
  ZPUserData();
  ~ZPUserData() override;

  virtual engine::Dictionary* getModifiedDict() const { return modified_; }
  virtual void setModifiedDict(engine::Dictionary* dictionary);
  virtual engine::Dictionary* getOffsetDict() const { return offsets_; }
  virtual void setOffsetDict(engine::Dictionary* dictionary);
  virtual engine::Dictionary* getParameters() const { return parameters_; }
  virtual void setParameters(engine::Dictionary* dictionary);

  // Applies defaults and the version migration to a loaded record.
  virtual void SetDefaultVariables(engine::Dictionary* dictionary) = 0;
  // Reads every member from the dictionary.
  virtual void SetUserDataVariables(engine::Dictionary* dictionary) = 0;
  // Writes every member into the dictionary.
  virtual void SetUserDataDictionary(engine::Dictionary* dictionary) = 0;
  // Adds the backend's accepted offsets into the stored values.
  virtual void UpdateOffsetUserDataDictionary(engine::Dictionary* dictionary) = 0;
  // Rebuilds and returns the modified dictionary (owned by the record).
  virtual engine::Dictionary* GetModifiedUserDataDictionary() = 0;
  // Rebuilds and returns the offsets (owned by the record).
  virtual engine::Dictionary* GetOffsetUserDataDictionary() = 0;
  virtual int64_t GetPrimaryCurrency() = 0;
  virtual int64_t GetSecondaryCurrency() = 0;
  virtual int64_t GetXp() = 0;

  // Loads the record from the decoded "User.getData" data (WillReload first
  // when it was loaded before). The player is new
  // when the data hold neither "firstName" nor "blobVersion" (an empty
  // record): then the settings get "isFreshUser" = true (written at once) and
  // the data get "blobVersion" 0. The data are merged into the stored values,
  // SetDefaultVariables runs, and the record counts as initialised. The
  // manager only calls this with data it has checked (see ZPUserDataManager).
  void InitWithDictionary(engine::Dictionary* dictionary);
  // Copies every entry into the stored values (replacing same keys); null
  // changes nothing.
  void UpdateParameterDict(engine::Dictionary* dictionary);
  bool getInitialised() const { return initialised_; }
  // The text of the stored value under key ("" when absent or a container).
  std::string StoredText(const std::string& key) const;
  // True when InitWithDictionary classified the last loaded record as new.
  bool getLoadedAsNew() const { return loadedAsNew_; }

  // Copies every entry of source into target (nothing for a null source).
  static void UpdateDictionary(engine::Dictionary* source, engine::Dictionary* target);
  // Empties target, then appends a copy of each element of source in order,
  // stopping at the first null element.
  static void UpdateArray(engine::Array* source, engine::Array* target);

 protected:
  // member = dictionary[key] read as the member's type (strings "" when
  // absent). Dictionary members are created empty when null and then merged
  // (keys the source lacks stay); array members are created empty when null
  // and then replaced. Created containers are owned (retained) by the member
  // slot; the record releases them in its destructor through ReleaseMember.
  void SetUserDataVariable(bool* member, const std::string& key, engine::Dictionary* dictionary);
  void SetUserDataVariable(int* member, const std::string& key, engine::Dictionary* dictionary);
  void SetUserDataVariable(float* member, const std::string& key, engine::Dictionary* dictionary);
  void SetUserDataVariable(double* member, const std::string& key, engine::Dictionary* dictionary);
  void SetUserDataVariable(long long* member, const std::string& key, engine::Dictionary* dictionary);
  void SetUserDataVariable(std::string* member, const std::string& key, engine::Dictionary* dictionary);
  void SetUserDataVariable(engine::Dictionary** member, const std::string& key,
                           engine::Dictionary* dictionary);
  void SetUserDataVariable(engine::Array** member, const std::string& key, engine::Dictionary* dictionary);

  // stored values[key] = the default, as a framework string of the member's
  // kind; containers are stored as the given object itself (not copied).
  void SetDefaultUserDataVariable(const bool*, const std::string& key, bool value);
  void SetDefaultUserDataVariable(const int*, const std::string& key, int value);
  void SetDefaultUserDataVariable(const float*, const std::string& key, float value);
  void SetDefaultUserDataVariable(const double*, const std::string& key, double value);
  void SetDefaultUserDataVariable(const long long*, const std::string& key, long long value);
  void SetDefaultUserDataVariable(const std::string*, const std::string& key, const std::string& value);
  void SetDefaultUserDataVariable(engine::Object* const*, const std::string& key, engine::Object* value);
  // Called by InitWithDictionary of a record that was loaded before, just
  // before the new data replace the stored values (a reload).
  virtual void WillReload() {}
  // Called by every SetDefaultUserDataVariable with its key (the game's record
  // notes which keys a migration wrote).
  virtual void DefaultWritten(const std::string& key) {}

  // dictionary[key] = a framework string of the value's kind; an object is
  // stored as a copy (null leaves the key out).
  static void SetUserDataDict(bool value, const std::string& key, engine::Dictionary* dictionary);
  static void SetUserDataDict(int value, const std::string& key, engine::Dictionary* dictionary);
  static void SetUserDataDict(float value, const std::string& key, engine::Dictionary* dictionary);
  static void SetUserDataDict(double value, const std::string& key, engine::Dictionary* dictionary);
  static void SetUserDataDict(long long value, const std::string& key, engine::Dictionary* dictionary);
  static void SetUserDataDict(const std::string& value, const std::string& key,
                              engine::Dictionary* dictionary);
  static void SetUserDataDict(engine::Object* value, const std::string& key, engine::Dictionary* dictionary);

  // dictionary[key] = value - stored values[key], as a string of that kind.
  void SetOffsetUserDataDict(int value, const std::string& key, engine::Dictionary* dictionary);
  void SetOffsetUserDataDict(float value, const std::string& key, engine::Dictionary* dictionary);
  void SetOffsetUserDataDict(double value, const std::string& key, engine::Dictionary* dictionary);
  void SetOffsetUserDataDict(long long value, const std::string& key, engine::Dictionary* dictionary);

  // stored values[key] += dictionary[key] (a missing offset adds 0).
  void UpdateOffsetUserDataDict(const int*, const std::string& key, engine::Dictionary* dictionary);
  void UpdateOffsetUserDataDict(const float*, const std::string& key, engine::Dictionary* dictionary);
  void UpdateOffsetUserDataDict(const double*, const std::string& key, engine::Dictionary* dictionary);
  void UpdateOffsetUserDataDict(const long long*, const std::string& key, engine::Dictionary* dictionary);

  // modified[key] = the value when it differs from stored values[key] read as
  // the same type. Arrays compare by compact JSON text; a dictionary is
  // written and parsed again into a fresh object first, which is what is
  // compared and stored. Null containers add nothing.
  void CheckAndSetModifiedDictionary(bool value, const std::string& key);
  void CheckAndSetModifiedDictionary(int value, const std::string& key);
  void CheckAndSetModifiedDictionary(float value, const std::string& key);
  void CheckAndSetModifiedDictionary(double value, const std::string& key);
  void CheckAndSetModifiedDictionary(long long value, const std::string& key);
  void CheckAndSetModifiedDictionary(const std::string& value, const std::string& key);
  void CheckAndSetModifiedDictionary(engine::Array* value, const std::string& key);
  void CheckAndSetModifiedDictionary(engine::Dictionary* value, const std::string& key);

  static void ReleaseMember(engine::Dictionary** member);
  static void ReleaseMember(engine::Array** member);

 private:
  engine::Dictionary* modified_ = nullptr;
  engine::Dictionary* offsets_ = nullptr;
  engine::Dictionary* parameters_ = nullptr;
  bool initialised_ = false;
  bool loadedAsNew_ = false;
};

}  // namespace zephrin
