/*
 * Turns the store callbacks of the two Java billing classes into platform notifications. A JNI
 * export copies its Java strings into std::string and calls a plain function, which fills a new
 * payload, posts it and gives up its own reference. Nothing is remembered between calls, so a
 * receipt and the later purchased report are separate objects that observers match by product id.
 */
#include "framework/InAppNatives.h"

#include "framework/InAppTypes.h"
#include "framework/QNDJson.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "shell/Jni.h"

namespace quandor {

namespace {

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

// Takes over the caller's reference, so the caller must not touch the transaction afterwards.
// Every field has to be set before this call, because the main thread may read the payload as soon
// as it is posted.
void postTransaction(const char* name, InAppPaymentTransaction* transaction) {
  centre()->postNotification(name, transaction);
  transaction->release();  // the notification keeps it until delivery
}

// The payload texts are plain engine strings: a QNDString would be
// autoreleased, which belongs to the main thread.
void postText(const char* name, const std::string& text) {
  // The new string starts with one reference, held here. It is released only after the post, when
  // the notification has its own; the other order would destroy the string first.
  auto* s = new engine::String(text);
  centre()->postNotification(name, s);
  s->release();
}

// Reads the order id out of the purchase JSON: {"orderId":"A1"} gives "A1", while {"orderId":7}
// gives "" because the value is not a text. Malformed JSON throws JsonError, which is swallowed
// here so that no C++ exception reaches the JNI caller and the receipt is still posted, with an
// empty id.
std::string orderIdOf(const std::string& purchaseData) {
  try {
    QNDJson::Root root;
    root.parse(purchaseData);
    const QNDJson::Value& v = root.getObject().getValue("orderId");
    if (v.getType() == QNDJson::Value::kString) return v.toString().getValue();
  } catch (const QNDJson::JsonError&) {
  }
  return std::string();
}

}  // namespace

void InAppNativeProductsLoaded() { postText(kProductsLoadedNotification, "Success"); }

void InAppNativeProductsLoadFailed(const std::string& error) {
  postText(kProductsLoadFailedNotification, error);
}

// Sets the product id alone. The error description keeps its initial "Unknown Error" even though
// this reports a success, so observers must go by the notification's name, not by that text.
void InAppNativeProductPurchased(const std::string& productId) {
  auto* t = new InAppPaymentTransaction();
  t->setProductIdentifier(productId);
  postTransaction(kProductPurchasedNotification, t);
}

// The product id stays empty, since the Java callback passes only an error text. An empty error
// replaces the initial "Unknown Error" with "".
void InAppNativeProductPurchaseFailed(const std::string& error) {
  auto* t = new InAppPaymentTransaction();
  t->setTransactionErrorDescription(error);
  postTransaction(kProductPurchaseFailedNotification, t);
}

void InAppNativeProductPurchaseCancelled(const std::string& error) {
  auto* t = new InAppPaymentTransaction();
  t->setTransactionErrorDescription(error);
  postTransaction(kProductPurchaseCancelledNotification, t);
}

void InAppNativeGoogleReceipt(const std::string& productId, const std::string& purchaseData,
                              const std::string& signature, const std::string& priceInfo) {
  auto* t = new InAppPaymentTransaction();
  t->setProductIdentifier(productId);
  // Despite the setter's name this is the purchase JSON exactly as received, not base64. It must
  // stay unaltered, because the signature covers these bytes.
  t->setBase64Receipt(purchaseData);
  t->setTransactionIdentifier(orderIdOf(purchaseData));
  t->setTransactionSignature(signature);
  t->setGooglePriceInfo(priceInfo);
  postTransaction(kProductReceiptNotification, t);
}

// Posts under the same name as a Google receipt, but takes the transaction id as an argument
// instead of parsing it from the receipt. The Google price info stays empty, as the Amazon user id
// does for Google.
void InAppNativeAmazonReceipt(const std::string& productId, const std::string& receipt,
                              const std::string& signature, const std::string& transactionId,
                              const std::string& amazonUserId) {
  auto* t = new InAppPaymentTransaction();
  t->setProductIdentifier(productId);
  t->setBase64Receipt(receipt);
  t->setTransactionSignature(signature);
  t->setTransactionIdentifier(transactionId);
  t->setAmazonUserID(amazonUserId);
  postTransaction(kProductReceiptNotification, t);
}

}  // namespace quandor

namespace {
// Copies the text on the calling thread, before anything is posted: the JNIEnv belongs to that
// thread, and the jstring is a local reference that ends when the native returns.
std::string text(JNIEnv* env, jstring s) { return shell::jstringToUtf8(env, s); }
}  // namespace

extern "C" {
// CLS is pasted into the exported symbol, and the JVM looks natives up by that name, so the
// package, class and method names must match the Java side exactly.
#define QND_BILLING_NATIVES(CLS)                                                                     \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductsLoadedCallBack(JNIEnv*,   \
                                                                                          jobject) { \
    quandor::InAppNativeProductsLoaded();                                                            \
  }                                                                                                  \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductsLoadFailedCallBack(       \
      JNIEnv* env, jobject, jstring error) {                                                         \
    quandor::InAppNativeProductsLoadFailed(text(env, error));                                        \
  }                                                                                                  \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductPurchasedCallBack(         \
      JNIEnv* env, jobject, jstring productId) {                                                     \
    quandor::InAppNativeProductPurchased(text(env, productId));                                      \
  }                                                                                                  \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductPurchaseFailedCallBack(    \
      JNIEnv* env, jobject, jstring error) {                                                         \
    quandor::InAppNativeProductPurchaseFailed(text(env, error));                                     \
  }                                                                                                  \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductPurchaseCancelledCallBack( \
      JNIEnv* env, jobject, jstring error) {                                                         \
    quandor::InAppNativeProductPurchaseCancelled(text(env, error));                                  \
  }
// Each use defines five exports. The receipt callback is written out separately below because its
// parameters differ: four strings for Google, five for Amazon.
QND_BILLING_NATIVES(QNDInAppBilling)
QND_BILLING_NATIVES(AmazonInAppBilling)
#undef QND_BILLING_NATIVES

JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductReceiptAdapterCallBack(
    JNIEnv* env, jobject, jstring productId, jstring purchaseData, jstring signature, jstring priceInfo) {
  quandor::InAppNativeGoogleReceipt(text(env, productId), text(env, purchaseData), text(env, signature),
                                    text(env, priceInfo));
}

JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductReceiptAdapterCallBack(
    JNIEnv* env, jobject, jstring productId, jstring receipt, jstring signature, jstring transactionId,
    jstring amazonUserId) {
  quandor::InAppNativeAmazonReceipt(text(env, productId), text(env, receipt), text(env, signature),
                                    text(env, transactionId), text(env, amazonUserId));
}
}
