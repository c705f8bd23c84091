/*
 * Fills a subclass's typed members from a retained dictionary and refreshes that dictionary on the
 * way out. Scalars and strings all pass through TextFor, then a temporary engine::String parses
 * the text, so a missing entry gives the same result as an empty one. Nested dictionaries and
 * arrays bypass the text and come back as borrowed pointers.
 */
#include "framework/QNDBasicVO.h"

#include <climits>
#include <cmath>

#include "engine/String.h"

namespace quandor {

QNDBasicVO::QNDBasicVO() { autorelease(); }

QNDBasicVO::~QNDBasicVO() { engine::safeRelease(parameters_); }

void QNDBasicVO::setParameters(engine::Dictionary* parameters) {
  engine::assignRetained(parameters_, parameters);
}

void QNDBasicVO::InitWithDictionary(engine::Dictionary* dictionary) {
  // Must come first: the subclass's reader takes its values from the parameters stored here.
  setParameters(dictionary);
  SetVOVariables();
}

engine::Dictionary* QNDBasicVO::GetAsDictionary() {
  // Members changed since the last read reach the dictionary only through this call, so returning
  // it without the call would hand out old values.
  SetVODictionary();
  return parameters_;
}

std::string QNDBasicVO::TextFor(const std::string& key) const {
  if (!parameters_) return "";
  auto* text = dynamic_cast<engine::String*>(parameters_->objectForKey(key));
  return text ? text->text() : "";
}

void QNDBasicVO::SetVOVariable(bool* member, const std::string& key) const {
  *member = engine::String(TextFor(key)).boolValue();
}

void QNDBasicVO::SetVOVariable(int* member, const std::string& key) const {
  *member = engine::String(TextFor(key)).intValue();
}

void QNDBasicVO::SetVOVariable(float* member, const std::string& key) const {
  *member = engine::String(TextFor(key)).floatValue();
}

void QNDBasicVO::SetVOVariable(double* member, const std::string& key) const {
  *member = engine::String(TextFor(key)).doubleValue();
}

void QNDBasicVO::SetVOVariable(long* member, const std::string& key) const {
  // Through the double value, truncated; a value outside long's range (or not
  // a number at all) is clamped rather than converted with undefined results.
  double value = std::trunc(engine::String(TextFor(key)).doubleValue());
  // Comparisons with NaN are false, so without this test it would fall through to the cast. With a
  // 64-bit long, LONG_MAX becomes 2^63 as a double, one too large to cast, hence >= below.
  if (std::isnan(value))
    *member = 0;
  else if (value >= static_cast<double>(LONG_MAX))
    *member = LONG_MAX;
  else if (value <= static_cast<double>(LONG_MIN))
    *member = LONG_MIN;
  else
    *member = static_cast<long>(value);
}

void QNDBasicVO::SetVOVariable(std::string* member, const std::string& key) const { *member = TextFor(key); }

void QNDBasicVO::SetVOCCObject(engine::Dictionary** member, const std::string& key) const {
  *member = parameters_ ? dynamic_cast<engine::Dictionary*>(parameters_->objectForKey(key)) : nullptr;
}

void QNDBasicVO::SetVOCCObject(engine::Array** member, const std::string& key) const {
  *member = parameters_ ? dynamic_cast<engine::Array*>(parameters_->objectForKey(key)) : nullptr;
}

}  // namespace quandor
