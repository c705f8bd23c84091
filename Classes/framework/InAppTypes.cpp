/*
 * Converts a payment transaction to a flat dictionary of strings and back, so that it can be
 * stored as text. Nine text fields travel in base64 and the price as plain decimal text.
 */
#include "framework/InAppTypes.h"

#include <cstdlib>

#include "framework/Base64.h"
#include "framework/QNDString.h"

namespace quandor {

namespace {

// Pairs by position with the values array in ToDictionary: index 1 is "base64Receipt" and
// base64Receipt_. A new text field needs an entry at the same index in both, and a line in
// FromDictionary. Changing a key makes already stored entries read as missing.
const char* const kFields[] = {
    "productIdentifier",    "base64Receipt", "transactionIdentifier", "transactionErrorDescription",
    "transactionSignature", "amazonUserID",  "currencyCode",          "analyticsPrice",
    "googlePriceInfo"};

// The texts are kept in base64: a receipt must come back byte for byte (its
// signature covers it), whatever the store that keeps it does to quotes and
// backslashes.
std::string encoded(const std::string& text) {
  return base64_encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The fallback applies only when the key is absent or its value is not a string; a stored empty
// text comes back empty.
std::string textOf(engine::Dictionary* d, const char* key, const std::string& fallback) {
  auto* s = dynamic_cast<engine::String*>(d->objectForKey(key));
  return s ? base64_decode(s->text()) : fallback;
}

}  // namespace

engine::Dictionary* InAppPaymentTransaction::ToDictionary() const {
  engine::Dictionary* d = engine::Dictionary::create();
  const std::string values[] = {
      productIdentifier_,    base64Receipt_, transactionIdentifier_, transactionErrorDescription_,
      transactionSignature_, amazonUserID_,  currencyCode_,          analyticsPrice_,
      googlePriceInfo_};
  for (std::size_t i = 0; i < sizeof kFields / sizeof kFields[0]; ++i)
    d->setObject(QNDString::createWithString(encoded(values[i])), kFields[i]);
  d->setObject(QNDString::createWithFloat(price_), "price");
  return d;
}

InAppPaymentTransaction* InAppPaymentTransaction::FromDictionary(engine::Dictionary* d) {
  auto* t = new InAppPaymentTransaction();
  // A null dictionary yields a transaction with its initial values, not null, so the caller has a
  // reference to release either way.
  if (!d) return t;
  t->productIdentifier_ = textOf(d, "productIdentifier", "");
  t->base64Receipt_ = textOf(d, "base64Receipt", "");
  t->transactionIdentifier_ = textOf(d, "transactionIdentifier", "");
  t->transactionErrorDescription_ = textOf(d, "transactionErrorDescription", kUnknownError);
  t->transactionSignature_ = textOf(d, "transactionSignature", "");
  t->amazonUserID_ = textOf(d, "amazonUserID", "");
  t->currencyCode_ = textOf(d, "currencyCode", "");
  t->analyticsPrice_ = textOf(d, "analyticsPrice", "");
  t->googlePriceInfo_ = textOf(d, "googlePriceInfo", "");
  // The price was written without base64, so it is parsed directly; text that is not a number
  // gives 0.
  auto* price = dynamic_cast<engine::String*>(d->objectForKey("price"));
  t->price_ = price ? static_cast<float>(std::strtod(price->text().c_str(), nullptr)) : 0.0f;
  return t;
}

}  // namespace quandor
