/*
 * Turns the stored values of a record dictionary into typed members. InitWithDictionary keeps the
 * dictionary and then calls the subclass's SetVOVariables, which can use the SetVOVariable
 * overloads; the scalar ones go through valueFor and the static converters, which other classes
 * also call without an instance. A missing record, a missing key or a value of another kind ends
 * in a default, so callers need no null checks before reading.
 */
#include "publisher/gamedata/ZPBasicVO.h"

#include <climits>
#include <cstdlib>

#include "engine/String.h"

namespace zephrin {

namespace {

// A dynamic_cast of null is null, so an absent key and a container both lead the callers to their
// default.
const engine::String* asText(const engine::Object* value) {
  return dynamic_cast<const engine::String*>(value);
}

// strtoll clamps on overflow and stops at the first character that cannot
// continue the integer, which truncates a real number's text.
long long leadingInteger(const engine::Object* value) {
  const engine::String* text = asText(value);
  return text ? std::strtoll(text->getCString(), nullptr, 10) : 0;
}

}  // namespace

ZPBasicVO::ZPBasicVO() { autorelease(); }

ZPBasicVO::~ZPBasicVO() { engine::safeRelease(parameters_); }

void ZPBasicVO::setParameters(engine::Dictionary* parameters) {
  engine::assignRetained(parameters_, parameters);
}

void ZPBasicVO::InitWithDictionary(engine::Dictionary* dictionary) {
  // Must precede SetVOVariables, whose readers look in parameters_; after a null dictionary they
  // give defaults.
  setParameters(dictionary);
  SetVOVariables();
}

engine::Dictionary* ZPBasicVO::GetAsDictionary() {
  SetVODictionary();
  return parameters_;
}

bool ZPBasicVO::BoolValue(const engine::Object* value) {
  const engine::String* text = asText(value);
  return text && text->boolValue();
}

int ZPBasicVO::IntValue(const engine::Object* value) {
  const long long number = leadingInteger(value);
  // Clamped before the cast, which would otherwise change the value: with a 32-bit int,
  // "3000000000" gives 2147483647.
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

long long ZPBasicVO::LongLongValue(const engine::Object* value) { return leadingInteger(value); }

float ZPBasicVO::FloatValue(const engine::Object* value) {
  const engine::String* text = asText(value);
  return text ? text->floatValue() : 0.0f;
}

double ZPBasicVO::DoubleValue(const engine::Object* value) {
  const engine::String* text = asText(value);
  return text ? text->doubleValue() : 0.0;
}

std::string ZPBasicVO::TextValue(const engine::Object* value) {
  const engine::String* text = asText(value);
  return text ? text->text() : std::string();
}

const engine::Object* ZPBasicVO::valueFor(const std::string& key) const {
  return parameters_ ? parameters_->objectForKey(key) : nullptr;
}

// The member is written even when the key is absent, so reading a second record leaves no value
// from the earlier one.
void ZPBasicVO::SetVOVariable(bool* member, const std::string& key) const {
  *member = BoolValue(valueFor(key));
}

void ZPBasicVO::SetVOVariable(int* member, const std::string& key) const {
  *member = IntValue(valueFor(key));
}

void ZPBasicVO::SetVOVariable(float* member, const std::string& key) const {
  *member = FloatValue(valueFor(key));
}

void ZPBasicVO::SetVOVariable(double* member, const std::string& key) const {
  *member = DoubleValue(valueFor(key));
}

void ZPBasicVO::SetVOVariable(long long* member, const std::string& key) const {
  *member = LongLongValue(valueFor(key));
}

void ZPBasicVO::SetVOVariable(std::string* member, const std::string& key) const {
  *member = TextValue(valueFor(key));
}

// Reads parameters_ directly, because valueFor gives a const pointer and the member needs one that
// can modify the container.
void ZPBasicVO::SetVOVariable(engine::Dictionary** member, const std::string& key) const {
  *member = parameters_ ? dynamic_cast<engine::Dictionary*>(parameters_->objectForKey(key)) : nullptr;
}

void ZPBasicVO::SetVOVariable(engine::Array** member, const std::string& key) const {
  *member = parameters_ ? dynamic_cast<engine::Array*>(parameters_->objectForKey(key)) : nullptr;
}

}  // namespace zephrin
