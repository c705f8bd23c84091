#include "framework/InAppTypes.h"

#include "framework/QNDString.h"

namespace quandor {

namespace {

const char* const kFields[] = {"productIdentifier",   "base64Receipt", "transactionIdentifier",
                               "transactionErrorDescription", "transactionSignature", "amazonUserID",
                               "currencyCode",        "analyticsPrice", "googlePriceInfo"};

std::string textOf(engine::Dictionary* d, const char* key, const std::string& fallback) {
  auto* s = dynamic_cast<engine::String*>(d->objectForKey(key));
  return s ? s->text() : fallback;
}

}  // namespace

engine::Dictionary* InAppPaymentTransaction::ToDictionary() const {
  engine::Dictionary* d = engine::Dictionary::create();
  const std::string values[] = {productIdentifier_,    base64Receipt_, transactionIdentifier_,
                                transactionErrorDescription_, transactionSignature_, amazonUserID_,
                                currencyCode_,         analyticsPrice_, googlePriceInfo_};
  for (std::size_t i = 0; i < sizeof kFields / sizeof kFields[0]; ++i)
    d->setObject(QNDString::createWithString(values[i]), kFields[i]);
  d->setObject(QNDString::createWithFloat(price_), "price");
  return d;
}

InAppPaymentTransaction* InAppPaymentTransaction::FromDictionary(engine::Dictionary* d) {
  auto* t = new InAppPaymentTransaction();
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
  t->price_ = static_cast<float>(std::strtod(textOf(d, "price", "0").c_str(), nullptr));
  return t;
}

}  // namespace quandor
