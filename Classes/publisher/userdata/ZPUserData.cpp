/*
 * Keeps a player's record as a dictionary of mostly text values and moves fields between it and
 * typed members. Loading merges the incoming record into parameters_, and the overloaded setters
 * then convert single entries into members. For saving, the members' current values are compared
 * with, or subtracted from, what parameters_ holds, so only changes or differences need to be
 * written out. Each family has one overload per member type, and overload resolution picks the
 * matching text conversion.
 */
#include "publisher/userdata/ZPUserData.h"

#include <cstdlib>
#include <vector>

#include "engine/String.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"

namespace zephrin {

using quandor::QNDJSONParser;
using quandor::QNDString;

namespace {

// Gives "" for a null dictionary, a missing key and a value that is not a string alike. The
// converters below turn that into false or 0, so callers cannot tell a missing field from an empty
// one.
std::string textOf(engine::Dictionary* dictionary, const std::string& key) {
  if (!dictionary) return "";
  auto* s = dynamic_cast<engine::String*>(dictionary->objectForKey(key));
  return s ? s->text() : "";
}

// Any text other than "", "0" and "false" is true, and the comparison is case-sensitive, so
// "False" counts as true.
bool asBool(const std::string& t) { return !(t.empty() || t == "0" || t == "false"); }
// Parsing stops at the first character that does not fit: "12abc" gives 12, "3.7" gives 3 and ""
// gives 0. No error is reported.
int asInt(const std::string& t) { return static_cast<int>(std::strtol(t.c_str(), nullptr, 10)); }
long long asLongLong(const std::string& t) { return std::strtoll(t.c_str(), nullptr, 10); }
float asFloat(const std::string& t) { return std::strtof(t.c_str(), nullptr); }
double asDouble(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

}  // namespace

// Each dictionary starts with a reference owned by this object, which the destructor gives back.
ZPUserData::ZPUserData()
    : modified_(engine::Dictionary::createRetained()),
      offsets_(engine::Dictionary::createRetained()),
      parameters_(engine::Dictionary::createRetained()) {}

ZPUserData::~ZPUserData() {
  engine::safeRelease(modified_);
  engine::safeRelease(offsets_);
  engine::safeRelease(parameters_);
}

void ZPUserData::setModifiedDict(engine::Dictionary* dictionary) {
  engine::assignRetained(modified_, dictionary);
}
void ZPUserData::setOffsetDict(engine::Dictionary* dictionary) {
  engine::assignRetained(offsets_, dictionary);
}
void ZPUserData::setParameters(engine::Dictionary* dictionary) {
  engine::assignRetained(parameters_, dictionary);
}

void ZPUserData::InitWithDictionary(engine::Dictionary* dictionary) {
  // Null is treated as an empty record, which then counts as new.
  engine::Dictionary* data = dictionary ? dictionary : engine::Dictionary::create();
  // Either key is enough to make the record count as an existing one; only when both are missing
  // is the player new.
  loadedAsNew_ = !data->hasKey("firstName") && !data->hasKey("blobVersion");
  if (loadedAsNew_) {
    quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
    settings->setBool(true, "isFreshUser");
    settings->synchronize();
    // Written into the caller's own dictionary when one was passed. The merge below therefore
    // carries it into parameters_, and loading the same dictionary again no longer looks new.
    data->setObject(QNDString::createWithInt(0), "blobVersion");
  }
  // Skipped on the first load. It comes before the merge, so parameters_ still holds the previous
  // values when it runs.
  if (initialised_) WillReload();
  UpdateParameterDict(data);
  // Runs after the merge, so defaults are applied with the loaded values already in parameters_.
  SetDefaultVariables(data);
  initialised_ = true;
}

void ZPUserData::UpdateParameterDict(engine::Dictionary* dictionary) {
  // setParameters can have left the pointer null, and UpdateDictionary would then silently do
  // nothing.
  if (!parameters_) parameters_ = engine::Dictionary::createRetained();
  UpdateDictionary(dictionary, parameters_);
}

void ZPUserData::UpdateDictionary(engine::Dictionary* source, engine::Dictionary* target) {
  // Merging a dictionary into itself would change nothing, and it would write to the container
  // while iterating over it.
  if (!source || !target || source == target) return;
  // A merge, not a replacement: source {b:3} into target {a:1, b:2} leaves {a:1, b:3}.
  for (const auto& [key, value] : *source) target->setObject(value, key);
}

// Replaces the whole content, unlike UpdateDictionary; a null source empties the target.
void ZPUserData::UpdateArray(engine::Array* source, engine::Array* target) {
  if (!target) return;
  // Works from a separate list, because clearing target would otherwise lose the items when both
  // arrays are the same.
  std::vector<engine::Object*> items = source ? source->snapshot() : std::vector<engine::Object*>();
  for (engine::Object* o : items) o->retain();  // source may be target
  target->removeAllObjects();
  for (engine::Object* o : items) {
    engine::Object* copy = o->copy();
    // Objects whose copy() gives null are added themselves and so stay shared between the two
    // arrays. A real copy's own reference is released next, since the array keeps one.
    target->addObject(copy ? copy : o);
    engine::safeRelease(copy);
  }
  for (engine::Object* o : items) o->release();
}

// The last loaded or written text of a field; the offset and change checks below measure against
// it.
std::string ZPUserData::StoredText(const std::string& key) const { return textOf(parameters_, key); }

// ---- SetUserDataVariable

void ZPUserData::SetUserDataVariable(bool* member, const std::string& key, engine::Dictionary* d) {
  *member = asBool(textOf(d, key));
}
// A missing key sets the member to 0 instead of leaving its old value, and the other number, bool
// and string overloads reset theirs in the same way.
void ZPUserData::SetUserDataVariable(int* member, const std::string& key, engine::Dictionary* d) {
  *member = asInt(textOf(d, key));
}
void ZPUserData::SetUserDataVariable(float* member, const std::string& key, engine::Dictionary* d) {
  *member = asFloat(textOf(d, key));
}
void ZPUserData::SetUserDataVariable(double* member, const std::string& key, engine::Dictionary* d) {
  *member = asDouble(textOf(d, key));
}
void ZPUserData::SetUserDataVariable(long long* member, const std::string& key, engine::Dictionary* d) {
  *member = asLongLong(textOf(d, key));
}
void ZPUserData::SetUserDataVariable(std::string* member, const std::string& key, engine::Dictionary* d) {
  *member = textOf(d, key);
}
void ZPUserData::SetUserDataVariable(engine::Dictionary** member, const std::string& key,
                                     engine::Dictionary* d) {
  // The dictionary is created on first use and then merged into, so entries absent from the new
  // data survive a reload, and a missing key changes nothing.
  if (!*member) *member = engine::Dictionary::createRetained();
  UpdateDictionary(d ? dynamic_cast<engine::Dictionary*>(d->objectForKey(key)) : nullptr, *member);
}
void ZPUserData::SetUserDataVariable(engine::Array** member, const std::string& key, engine::Dictionary* d) {
  if (!*member) *member = engine::Array::createRetained();
  // Here a missing key, or a value that is not an array, empties the member, in contrast to the
  // dictionary overload above.
  UpdateArray(d ? dynamic_cast<engine::Array*>(d->objectForKey(key)) : nullptr, *member);
}

void ZPUserData::ReleaseMember(engine::Dictionary** member) {
  // The pointer is cleared after the release, so a later SetUserDataVariable creates a new
  // container instead of using the freed one.
  engine::safeRelease(*member);
  *member = nullptr;
}
void ZPUserData::ReleaseMember(engine::Array** member) {
  engine::safeRelease(*member);
  *member = nullptr;
}

// ---- SetDefaultUserDataVariable

void ZPUserData::SetDefaultUserDataVariable(const bool*, const std::string& key, bool value) {
  // The unnamed pointer only selects the overload; the member itself is not changed. The default
  // goes into parameters_ first, so DefaultWritten can already read it there.
  parameters_->setObject(QNDString::createWithBool(value), key);
  DefaultWritten(key);
}
void ZPUserData::SetDefaultUserDataVariable(const int*, const std::string& key, int value) {
  parameters_->setObject(QNDString::createWithInt(value), key);
  DefaultWritten(key);
}
void ZPUserData::SetDefaultUserDataVariable(const float*, const std::string& key, float value) {
  parameters_->setObject(QNDString::createWithFloat(value), key);
  DefaultWritten(key);
}
void ZPUserData::SetDefaultUserDataVariable(const double*, const std::string& key, double value) {
  parameters_->setObject(QNDString::createWithDouble(value), key);
  DefaultWritten(key);
}
void ZPUserData::SetDefaultUserDataVariable(const long long*, const std::string& key, long long value) {
  parameters_->setObject(QNDString::createWithLongLong(value), key);
  DefaultWritten(key);
}
void ZPUserData::SetDefaultUserDataVariable(const std::string*, const std::string& key,
                                            const std::string& value) {
  parameters_->setObject(QNDString::createWithString(value), key);
  DefaultWritten(key);
}
void ZPUserData::SetDefaultUserDataVariable(engine::Object* const*, const std::string& key,
                                            engine::Object* value) {
  // Stores the object as passed, without the copy that SetUserDataDict makes.
  parameters_->setObject(value, key);
  DefaultWritten(key);
}

// ---- SetUserDataDict

void ZPUserData::SetUserDataDict(bool value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithBool(value), key);
}
void ZPUserData::SetUserDataDict(int value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithInt(value), key);
}
void ZPUserData::SetUserDataDict(float value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithFloat(value), key);
}
void ZPUserData::SetUserDataDict(double value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithDouble(value), key);
}
void ZPUserData::SetUserDataDict(long long value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithLongLong(value), key);
}
void ZPUserData::SetUserDataDict(const std::string& value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithString(value), key);
}
// Null is skipped, so an existing entry for the key stays. Otherwise a copy goes in, so later
// edits to the member do not reach d; an object without a copy is stored itself.
void ZPUserData::SetUserDataDict(engine::Object* value, const std::string& key, engine::Dictionary* d) {
  if (!value) return;
  engine::Object* copy = value->copy();
  d->setObject(copy ? copy : value, key);
  engine::safeRelease(copy);
}

// ---- Offsets

void ZPUserData::SetOffsetUserDataDict(int value, const std::string& key, engine::Dictionary* d) {
  // Stores the difference from the last known value: with 100 stored and 130 now, d gets 30. A
  // field never stored counts as 0, so its whole value becomes the offset.
  d->setObject(QNDString::createWithInt(value - asInt(StoredText(key))), key);
}
void ZPUserData::SetOffsetUserDataDict(float value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithFloat(value - asFloat(StoredText(key))), key);
}
void ZPUserData::SetOffsetUserDataDict(double value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithDouble(value - asDouble(StoredText(key))), key);
}
void ZPUserData::SetOffsetUserDataDict(long long value, const std::string& key, engine::Dictionary* d) {
  d->setObject(QNDString::createWithLongLong(value - asLongLong(StoredText(key))), key);
}

void ZPUserData::UpdateOffsetUserDataDict(const int*, const std::string& key, engine::Dictionary* d) {
  // The reverse of SetOffsetUserDataDict: 100 stored plus an offset of 30 makes 130. The sum goes
  // into parameters_, not into a member, and a key missing from d adds 0.
  parameters_->setObject(QNDString::createWithInt(asInt(StoredText(key)) + asInt(textOf(d, key))), key);
}
void ZPUserData::UpdateOffsetUserDataDict(const float*, const std::string& key, engine::Dictionary* d) {
  parameters_->setObject(QNDString::createWithFloat(asFloat(StoredText(key)) + asFloat(textOf(d, key))), key);
}
void ZPUserData::UpdateOffsetUserDataDict(const double*, const std::string& key, engine::Dictionary* d) {
  parameters_->setObject(QNDString::createWithDouble(asDouble(StoredText(key)) + asDouble(textOf(d, key))),
                         key);
}
void ZPUserData::UpdateOffsetUserDataDict(const long long*, const std::string& key, engine::Dictionary* d) {
  // Both texts are parsed as long long, so totals beyond the range of int keep their value.
  parameters_->setObject(
      QNDString::createWithLongLong(asLongLong(StoredText(key)) + asLongLong(textOf(d, key))), key);
}

// ---- Changed fields

void ZPUserData::CheckAndSetModifiedDictionary(bool value, const std::string& key) {
  // Compares meanings, not texts: a stored "1" equals true, so nothing is recorded.
  if (value != asBool(StoredText(key))) modified_->setObject(QNDString::createWithBool(value), key);
}
void ZPUserData::CheckAndSetModifiedDictionary(int value, const std::string& key) {
  // A missing field reads as 0, so a value of 0 for a key never stored is not recorded as a
  // change.
  if (value != asInt(StoredText(key))) modified_->setObject(QNDString::createWithInt(value), key);
}
void ZPUserData::CheckAndSetModifiedDictionary(float value, const std::string& key) {
  if (value != asFloat(StoredText(key))) modified_->setObject(QNDString::createWithFloat(value), key);
}
void ZPUserData::CheckAndSetModifiedDictionary(double value, const std::string& key) {
  if (value != asDouble(StoredText(key))) modified_->setObject(QNDString::createWithDouble(value), key);
}
void ZPUserData::CheckAndSetModifiedDictionary(long long value, const std::string& key) {
  if (value != asLongLong(StoredText(key))) modified_->setObject(QNDString::createWithLongLong(value), key);
}
void ZPUserData::CheckAndSetModifiedDictionary(const std::string& value, const std::string& key) {
  // An exact, case-sensitive comparison, in which an empty string equals a missing field.
  if (value != StoredText(key)) modified_->setObject(QNDString::createWithString(value), key);
}
void ZPUserData::CheckAndSetModifiedDictionary(engine::Array* value, const std::string& key) {
  if (!value) return;
  // Compares the JSON texts, so a change nested deep inside, or just a new order of elements,
  // counts as a difference.
  if (QNDJSONParser::GetJsonString(value) != QNDJSONParser::GetJsonString(parameters_->objectForKey(key)))
    modified_->setObject(value, key);
}
void ZPUserData::CheckAndSetModifiedDictionary(engine::Dictionary* value, const std::string& key) {
  if (!value) return;
  // The round trip through JSON yields a separate dictionary, so what modified_ receives does not
  // follow later edits to value. The array overload above stores the passed object itself.
  engine::Object* fresh = QNDJSONParser::ParseData(QNDJSONParser::GetJsonString(value));
  // If the text does not parse back to a dictionary, nothing is recorded for the key.
  if (!dynamic_cast<engine::Dictionary*>(fresh)) return;
  if (QNDJSONParser::GetJsonString(fresh) != QNDJSONParser::GetJsonString(parameters_->objectForKey(key)))
    modified_->setObject(fresh, key);
}

}  // namespace zephrin
