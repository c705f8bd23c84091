// Typed data objects and arrays: the values that requests, server replies and
// room variables carry.
//
// A data object maps keys to typed values (kept in key order); a data array
// holds typed values by index. Each value has one kind; a getter returns
// "absent" (an empty optional or a null pointer) when the key or index is
// missing or holds another kind, never a converted value and never a crash.
//
// Objects and arrays are shared by boost::shared_ptr and hold their nested
// objects and arrays the same way. They have no lock: one thread at a time.
// A request encodes its objects when it is sent, so the caller may change or
// drop them afterwards.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mp {

class DataObject;
class DataArray;
using DataObjectPtr = boost::shared_ptr<DataObject>;
using DataArrayPtr = boost::shared_ptr<DataArray>;

// The value kinds. The numbers are the type codes of room variables on the
// wire; the wire names are in kindName().
enum class Kind {
  Null = 0,
  Bool = 1,
  Int = 2,        // 32-bit signed
  Long = 3,       // 64-bit signed
  Double = 4,     // encoding refuses values that are not finite
  UtfString = 5,  // UTF-8 text
  Object = 6,
  Array = 7,
  IntArray = 8,
  UtfStringArray = 9,
};

// "n", "b", "i", "l", "d", "s", "o", "a", "ia", "sa".
const char* kindName(Kind kind);
// The kind of a wire name; false when the name is unknown.
bool kindFromName(const std::string& name, Kind& kind);

// One typed value. Equality compares nested objects and arrays by content.
class DataValue {
 public:
  DataValue() = default;  // Null
  static DataValue Bool(bool v);
  static DataValue Int(int32_t v);
  static DataValue Long(int64_t v);
  static DataValue Double(double v);
  static DataValue UtfString(std::string v);
  static DataValue Object(DataObjectPtr v);  // null pointer gives a Null value
  static DataValue Array(DataArrayPtr v);    // null pointer gives a Null value
  static DataValue IntArray(std::vector<int32_t> v);
  static DataValue UtfStringArray(std::vector<std::string> v);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // Each returns the value when it is of that kind, else absent.
  std::optional<bool> asBool() const;
  std::optional<int32_t> asInt() const;
  std::optional<int64_t> asLong() const;
  std::optional<double> asDouble() const;
  std::optional<std::string> asUtfString() const;
  DataObjectPtr asObject() const;
  DataArrayPtr asArray() const;
  std::optional<std::vector<int32_t>> asIntArray() const;
  std::optional<std::vector<std::string>> asUtfStringArray() const;

  bool operator==(const DataValue& other) const;
  bool operator!=(const DataValue& other) const { return !(*this == other); }

 private:
  // The alternatives are in the order of Kind.
  using Storage = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, DataObjectPtr,
                               DataArrayPtr, std::vector<int32_t>, std::vector<std::string>>;
  explicit DataValue(Storage v) : value_(std::move(v)) {}
  Storage value_;
};

class DataObject {
 public:
  static DataObjectPtr Create();

  // Put replaces any value already under the key.
  void PutNull(const std::string& key);
  void PutBool(const std::string& key, bool v);
  void PutInt(const std::string& key, int32_t v);
  void PutLong(const std::string& key, int64_t v);
  void PutDouble(const std::string& key, double v);
  void PutUtfString(const std::string& key, const std::string& v);
  void PutDataObject(const std::string& key, const DataObjectPtr& v);  // null pointer puts Null
  void PutDataArray(const std::string& key, const DataArrayPtr& v);    // null pointer puts Null
  void PutIntArray(const std::string& key, const std::vector<int32_t>& v);
  void PutUtfStringArray(const std::string& key, const std::vector<std::string>& v);
  void Put(const std::string& key, DataValue v);

  // Absent when the key is missing or holds another kind.
  std::optional<bool> GetBool(const std::string& key) const;
  std::optional<int32_t> GetInt(const std::string& key) const;
  std::optional<int64_t> GetLong(const std::string& key) const;
  std::optional<double> GetDouble(const std::string& key) const;
  std::optional<std::string> GetUtfString(const std::string& key) const;
  DataObjectPtr GetDataObject(const std::string& key) const;
  DataArrayPtr GetDataArray(const std::string& key) const;
  std::optional<std::vector<int32_t>> GetIntArray(const std::string& key) const;
  std::optional<std::vector<std::string>> GetUtfStringArray(const std::string& key) const;
  // The value under the key; a Null value when the key is missing.
  DataValue Get(const std::string& key) const;

  bool ContainsKey(const std::string& key) const { return values_.count(key) != 0; }
  // True when the key holds a Null value (false when it is missing).
  bool IsNull(const std::string& key) const;
  void RemoveElement(const std::string& key) { values_.erase(key); }
  std::size_t Size() const { return values_.size(); }
  // The keys in key order.
  std::vector<std::string> GetKeys() const;
  const std::map<std::string, DataValue>& values() const { return values_; }

  bool operator==(const DataObject& other) const { return values_ == other.values_; }
  bool operator!=(const DataObject& other) const { return !(*this == other); }

 private:
  std::map<std::string, DataValue> values_;
};

class DataArray {
 public:
  static DataArrayPtr Create();

  void AddNull();
  void AddBool(bool v);
  void AddInt(int32_t v);
  void AddLong(int64_t v);
  void AddDouble(double v);
  void AddUtfString(const std::string& v);
  void AddDataObject(const DataObjectPtr& v);  // null pointer adds Null
  void AddDataArray(const DataArrayPtr& v);    // null pointer adds Null
  void AddIntArray(const std::vector<int32_t>& v);
  void AddUtfStringArray(const std::vector<std::string>& v);
  void Add(DataValue v) { values_.push_back(std::move(v)); }

  // Absent when the index is out of range or holds another kind.
  std::optional<bool> GetBool(std::size_t index) const;
  std::optional<int32_t> GetInt(std::size_t index) const;
  std::optional<int64_t> GetLong(std::size_t index) const;
  std::optional<double> GetDouble(std::size_t index) const;
  std::optional<std::string> GetUtfString(std::size_t index) const;
  DataObjectPtr GetDataObject(std::size_t index) const;
  DataArrayPtr GetDataArray(std::size_t index) const;
  std::optional<std::vector<int32_t>> GetIntArray(std::size_t index) const;
  std::optional<std::vector<std::string>> GetUtfStringArray(std::size_t index) const;
  // The value at the index; a Null value when out of range.
  DataValue Get(std::size_t index) const;

  std::size_t Size() const { return values_.size(); }
  const std::vector<DataValue>& values() const { return values_; }

  bool operator==(const DataArray& other) const { return values_ == other.values_; }
  bool operator!=(const DataArray& other) const { return !(*this == other); }

 private:
  std::vector<DataValue> values_;
};

}  // namespace mp
