// The billing bridge's value objects and its callback interface.
//
// InAppProduct: one store product as the Java side describes it.
// InAppPaymentTransaction: one store purchase (a receipt) or one failure
// report, carried by the purchase notifications. Both are engine objects
// (reference-counted); they may be made on any thread (the natives build them
// on the Java side's thread) but are changed only by their owner.
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace quandor {

class InAppProduct : public engine::Object {
 public:
  virtual std::string getProductIdentifier() const { return productIdentifier_; }
  virtual void setProductIdentifier(const std::string& v) { productIdentifier_ = v; }
  virtual std::string getTitle() const { return title_; }
  virtual void setTitle(const std::string& v) { title_ = v; }
  virtual std::string getDescription() const { return description_; }
  virtual void setDescription(const std::string& v) { description_ = v; }
  virtual std::string getCurrencyCode() const { return currencyCode_; }
  virtual void setCurrencyCode(const std::string& v) { currencyCode_ = v; }
  virtual float getPrice() const { return price_; }
  virtual void setPrice(float v) { price_ = v; }

 private:
  std::string productIdentifier_;
  std::string title_;
  std::string description_;
  std::string currencyCode_;
  float price_ = 0;
};

class InAppPaymentTransaction : public engine::Object {
 public:
  static constexpr const char* kUnknownError = "Unknown Error";

  virtual std::string getProductIdentifier() const { return productIdentifier_; }
  virtual void setProductIdentifier(const std::string& v) { productIdentifier_ = v; }
  virtual std::string getBase64Receipt() const { return base64Receipt_; }
  virtual void setBase64Receipt(const std::string& v) { base64Receipt_ = v; }
  virtual std::string getTransactionIdentifier() const { return transactionIdentifier_; }
  virtual void setTransactionIdentifier(const std::string& v) { transactionIdentifier_ = v; }
  virtual std::string getTransactionErrorDescription() const { return transactionErrorDescription_; }
  virtual void setTransactionErrorDescription(const std::string& v) { transactionErrorDescription_ = v; }
  virtual std::string getTransactionSignature() const { return transactionSignature_; }
  virtual void setTransactionSignature(const std::string& v) { transactionSignature_ = v; }
  virtual std::string getAmazonUserID() const { return amazonUserID_; }
  virtual void setAmazonUserID(const std::string& v) { amazonUserID_ = v; }
  virtual std::string getCurrencyCode() const { return currencyCode_; }
  virtual void setCurrencyCode(const std::string& v) { currencyCode_ = v; }
  virtual float getPrice() const { return price_; }
  virtual void setPrice(float v) { price_ = v; }
  virtual std::string getAnalyticsPrice() const { return analyticsPrice_; }
  virtual void setAnalyticsPrice(const std::string& v) { analyticsPrice_ = v; }
  virtual std::string getGooglePriceInfo() const { return googlePriceInfo_; }
  virtual void setGooglePriceInfo(const std::string& v) { googlePriceInfo_ = v; }

  // The fields as a new autoreleased dictionary of framework strings (main
  // thread; the texts in base64, so that they come back byte for byte from
  // any store), and a new transaction (one reference, the caller's) read back
  // from one; missing keys keep the initial values.
  engine::Dictionary* ToDictionary() const;
  static InAppPaymentTransaction* FromDictionary(engine::Dictionary* dictionary);

 private:
  std::string productIdentifier_;
  std::string base64Receipt_;
  std::string transactionIdentifier_;
  std::string transactionErrorDescription_ = kUnknownError;
  std::string transactionSignature_;
  std::string amazonUserID_;
  std::string currencyCode_;
  float price_ = 0;
  std::string analyticsPrice_;
  std::string googlePriceInfo_;
};

// What the store reports, in the adapter's terms. Main thread.
class InAppDelegator {
 public:
  virtual ~InAppDelegator() = default;
  virtual void ProductsLoaded() = 0;
  virtual void ProductsLoadFailed(const std::string& errorDescription) = 0;
  virtual void ProductPurchaseCompleted(InAppPaymentTransaction* transaction) = 0;
  virtual void ProductPurchaseFailed(InAppPaymentTransaction* transaction) = 0;
  virtual void ProductPurchaseCancelled(InAppPaymentTransaction* transaction) = 0;
  virtual void ValidateProductWithPaymentTransaction(InAppPaymentTransaction* transaction) = 0;
};

}  // namespace quandor
