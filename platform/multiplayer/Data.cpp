/*
 * Builds typed values, stores them in keyed objects and indexed arrays, and reads them back
 * without converting between kinds. The typed writers wrap their argument with a DataValue
 * factory, which fixes the kind by choosing a variant alternative. The typed getters first fetch a
 * DataValue by key or index and then ask it for one kind, so a missing entry and a wrong kind come
 * out the same way. Kind numbers, variant positions and the name table share one order and must
 * change together.
 */
#include "Data.h"

#include <boost/make_shared.hpp>

namespace mp {

namespace {
// Indexed by the Kind number, so a new kind needs its name at the matching position: "l" stands at
// index 3 because Kind::Long is 3.
const char* const kKindNames[] = {"n", "b", "i", "l", "d", "s", "o", "a", "ia", "sa"};
}

// There is no range check, so kind must be one of the named enum values.
const char* kindName(Kind kind) { return kKindNames[static_cast<int>(kind)]; }

// Scans the table for an exact, case-sensitive match and turns the position back into a Kind: "ia"
// matches at 8 and gives Kind::IntArray. When nothing matches, kind keeps its old value.
bool kindFromName(const std::string& name, Kind& kind) {
  for (int i = 0; i < static_cast<int>(sizeof(kKindNames) / sizeof(kKindNames[0])); ++i) {
    if (name == kKindNames[i]) {
      kind = static_cast<Kind>(i);
      return true;
    }
  }
  return false;
}

// The alternative is picked by index, not deduced from the argument type, so the kind does not
// depend on overload resolution among bool, the integers and double. The index must equal the Kind
// number, because kind() reads it straight from the variant.
DataValue DataValue::Bool(bool v) { return DataValue(Storage(std::in_place_index<1>, v)); }
DataValue DataValue::Int(int32_t v) { return DataValue(Storage(std::in_place_index<2>, v)); }
DataValue DataValue::Long(int64_t v) { return DataValue(Storage(std::in_place_index<3>, v)); }
DataValue DataValue::Double(double v) { return DataValue(Storage(std::in_place_index<4>, v)); }
DataValue DataValue::UtfString(std::string v) {
  return DataValue(Storage(std::in_place_index<5>, std::move(v)));
}
DataValue DataValue::Object(DataObjectPtr v) {
  // Turning null into a Null value here means that no Object value is created around a null
  // pointer; operator== dereferences without a check and relies on this.
  if (!v) return DataValue();
  return DataValue(Storage(std::in_place_index<6>, std::move(v)));
}
DataValue DataValue::Array(DataArrayPtr v) {
  if (!v) return DataValue();
  return DataValue(Storage(std::in_place_index<7>, std::move(v)));
}
DataValue DataValue::IntArray(std::vector<int32_t> v) {
  return DataValue(Storage(std::in_place_index<8>, std::move(v)));
}
DataValue DataValue::UtfStringArray(std::vector<std::string> v) {
  return DataValue(Storage(std::in_place_index<9>, std::move(v)));
}

// The kind test comes first because std::get throws on any other alternative. Kinds match exactly:
// an Int holding 5 is absent to asLong, although it would fit.
std::optional<bool> DataValue::asBool() const {
  if (kind() != Kind::Bool) return std::nullopt;
  return std::get<1>(value_);
}
std::optional<int32_t> DataValue::asInt() const {
  if (kind() != Kind::Int) return std::nullopt;
  return std::get<2>(value_);
}
std::optional<int64_t> DataValue::asLong() const {
  if (kind() != Kind::Long) return std::nullopt;
  return std::get<3>(value_);
}
std::optional<double> DataValue::asDouble() const {
  if (kind() != Kind::Double) return std::nullopt;
  return std::get<4>(value_);
}
std::optional<std::string> DataValue::asUtfString() const {
  if (kind() != Kind::UtfString) return std::nullopt;
  return std::get<5>(value_);
}
// Hands out the stored pointer, not a copy of the object, so changes made through it are seen by
// every holder.
DataObjectPtr DataValue::asObject() const {
  if (kind() != Kind::Object) return DataObjectPtr();
  return std::get<6>(value_);
}
DataArrayPtr DataValue::asArray() const {
  if (kind() != Kind::Array) return DataArrayPtr();
  return std::get<7>(value_);
}
std::optional<std::vector<int32_t>> DataValue::asIntArray() const {
  if (kind() != Kind::IntArray) return std::nullopt;
  return std::get<8>(value_);
}
std::optional<std::vector<std::string>> DataValue::asUtfStringArray() const {
  if (kind() != Kind::UtfStringArray) return std::nullopt;
  return std::get<9>(value_);
}

bool DataValue::operator==(const DataValue& other) const {
  // An Int 1 and a Long 1 are unequal. This test also ensures that the std::get calls below fit
  // both sides.
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::Object:
      // Dereferences to compare entries, recursing through nested values. Comparing the variants
      // directly would compare addresses, so two separately built objects with equal entries would
      // differ.
      return *std::get<6>(value_) == *std::get<6>(other.value_);
    case Kind::Array:
      return *std::get<7>(value_) == *std::get<7>(other.value_);
    default:
      return value_ == other.value_;
  }
}

DataObjectPtr DataObject::Create() { return boost::make_shared<DataObject>(); }

void DataObject::Put(const std::string& key, DataValue v) { values_[key] = std::move(v); }
// The key stays present with a Null value, so it still counts in Size() and GetKeys(), unlike
// after RemoveElement.
void DataObject::PutNull(const std::string& key) { Put(key, DataValue()); }
void DataObject::PutBool(const std::string& key, bool v) { Put(key, DataValue::Bool(v)); }
void DataObject::PutInt(const std::string& key, int32_t v) { Put(key, DataValue::Int(v)); }
void DataObject::PutLong(const std::string& key, int64_t v) { Put(key, DataValue::Long(v)); }
void DataObject::PutDouble(const std::string& key, double v) { Put(key, DataValue::Double(v)); }
void DataObject::PutUtfString(const std::string& key, const std::string& v) {
  Put(key, DataValue::UtfString(v));
}
// Only the pointer is stored: later changes to the nested object show through this one too.
void DataObject::PutDataObject(const std::string& key, const DataObjectPtr& v) {
  Put(key, DataValue::Object(v));
}
void DataObject::PutDataArray(const std::string& key, const DataArrayPtr& v) {
  Put(key, DataValue::Array(v));
}
void DataObject::PutIntArray(const std::string& key, const std::vector<int32_t>& v) {
  Put(key, DataValue::IntArray(v));
}
void DataObject::PutUtfStringArray(const std::string& key, const std::vector<std::string>& v) {
  Put(key, DataValue::UtfStringArray(v));
}

// Returns a copy, and gives Null both for a missing key and for a stored Null; ContainsKey or
// IsNull tells them apart.
DataValue DataObject::Get(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? DataValue() : it->second;
}
std::optional<bool> DataObject::GetBool(const std::string& key) const { return Get(key).asBool(); }
std::optional<int32_t> DataObject::GetInt(const std::string& key) const { return Get(key).asInt(); }
std::optional<int64_t> DataObject::GetLong(const std::string& key) const { return Get(key).asLong(); }
std::optional<double> DataObject::GetDouble(const std::string& key) const { return Get(key).asDouble(); }
std::optional<std::string> DataObject::GetUtfString(const std::string& key) const {
  return Get(key).asUtfString();
}
DataObjectPtr DataObject::GetDataObject(const std::string& key) const { return Get(key).asObject(); }
DataArrayPtr DataObject::GetDataArray(const std::string& key) const { return Get(key).asArray(); }
// The vector is a copy, so an edited one must be put back to take effect.
std::optional<std::vector<int32_t>> DataObject::GetIntArray(const std::string& key) const {
  return Get(key).asIntArray();
}
std::optional<std::vector<std::string>> DataObject::GetUtfStringArray(const std::string& key) const {
  return Get(key).asUtfStringArray();
}
bool DataObject::IsNull(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isNull();
}
// The keys are copied out, so elements may be removed from the object while walking the list.
std::vector<std::string> DataObject::GetKeys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& kv : values_) keys.push_back(kv.first);
  return keys;
}

DataArrayPtr DataArray::Create() { return boost::make_shared<DataArray>(); }

void DataArray::AddNull() { values_.emplace_back(); }
void DataArray::AddBool(bool v) { Add(DataValue::Bool(v)); }
void DataArray::AddInt(int32_t v) { Add(DataValue::Int(v)); }
void DataArray::AddLong(int64_t v) { Add(DataValue::Long(v)); }
void DataArray::AddDouble(double v) { Add(DataValue::Double(v)); }
void DataArray::AddUtfString(const std::string& v) { Add(DataValue::UtfString(v)); }
// A null pointer still takes up a slot, so the indexes of later elements do not shift.
void DataArray::AddDataObject(const DataObjectPtr& v) { Add(DataValue::Object(v)); }
void DataArray::AddDataArray(const DataArrayPtr& v) { Add(DataValue::Array(v)); }
void DataArray::AddIntArray(const std::vector<int32_t>& v) { Add(DataValue::IntArray(v)); }
void DataArray::AddUtfStringArray(const std::vector<std::string>& v) { Add(DataValue::UtfStringArray(v)); }

DataValue DataArray::Get(std::size_t index) const {
  // The index is unsigned, so a negative int passed in becomes a huge number and also fails this
  // test.
  return index < values_.size() ? values_[index] : DataValue();
}
std::optional<bool> DataArray::GetBool(std::size_t index) const { return Get(index).asBool(); }
std::optional<int32_t> DataArray::GetInt(std::size_t index) const { return Get(index).asInt(); }
std::optional<int64_t> DataArray::GetLong(std::size_t index) const { return Get(index).asLong(); }
std::optional<double> DataArray::GetDouble(std::size_t index) const { return Get(index).asDouble(); }
std::optional<std::string> DataArray::GetUtfString(std::size_t index) const {
  return Get(index).asUtfString();
}
DataObjectPtr DataArray::GetDataObject(std::size_t index) const { return Get(index).asObject(); }
DataArrayPtr DataArray::GetDataArray(std::size_t index) const { return Get(index).asArray(); }
std::optional<std::vector<int32_t>> DataArray::GetIntArray(std::size_t index) const {
  return Get(index).asIntArray();
}
std::optional<std::vector<std::string>> DataArray::GetUtfStringArray(std::size_t index) const {
  return Get(index).asUtfStringArray();
}

}  // namespace mp
