// The store billing classes' native callbacks.
//
// "com/quandor/qndjavalib/QNDInAppBilling" (Google) and
// "com/quandor/qndjavalib/AmazonInAppBilling" (Amazon) each have six natives,
// exported under their JNI names; each converts its Java strings and calls
// the plain function below, which tests and the desktop store call directly.
// Any thread may call them: each only builds its payload and posts one
// platform notification (the notification keeps the payload until it is
// delivered on the main thread).
#pragma once

#include <jni.h>

#include <string>

namespace quandor {

// The platform notifications the adapter observes.
inline constexpr const char* kProductsLoadedNotification = "kProductsLoadedNotification";
inline constexpr const char* kProductsLoadFailedNotification = "kProductsLoadFailedNotification";
inline constexpr const char* kProductPurchasedNotification = "kProductPurchasedNotification";
inline constexpr const char* kProductPurchaseFailedNotification = "kProductPurchaseFailedNotification";
inline constexpr const char* kProductPurchaseCancelledNotification = "kProductPurchaseCancelledNotification";
inline constexpr const char* kProductReceiptNotification = "kProductReceiptNotification";

// Posts the text "Success".
void InAppNativeProductsLoaded();
// Posts the error text.
void InAppNativeProductsLoadFailed(const std::string& error);
// Posts a transaction for productId (its consumption is done).
void InAppNativeProductPurchased(const std::string& productId);
// Post a transaction carrying the error text.
void InAppNativeProductPurchaseFailed(const std::string& error);
void InAppNativeProductPurchaseCancelled(const std::string& error);
// A Google receipt: the transaction id is the "orderId" text of purchaseData's
// top-level object ("" when purchaseData is not such an object).
void InAppNativeGoogleReceipt(const std::string& productId, const std::string& purchaseData,
                              const std::string& signature, const std::string& priceInfo);
void InAppNativeAmazonReceipt(const std::string& productId, const std::string& receipt,
                              const std::string& signature, const std::string& transactionId,
                              const std::string& amazonUserId);

}  // namespace quandor

extern "C" {
#define QND_BILLING_NATIVES(CLS)                                                                             \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductsLoadedCallBack(JNIEnv*, jobject); \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductsLoadFailedCallBack(               \
      JNIEnv*, jobject, jstring);                                                                            \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductPurchasedCallBack(                 \
      JNIEnv*, jobject, jstring);                                                                            \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductPurchaseFailedCallBack(            \
      JNIEnv*, jobject, jstring);                                                                            \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_##CLS##_nativeProductPurchaseCancelledCallBack(         \
      JNIEnv*, jobject, jstring);
QND_BILLING_NATIVES(QNDInAppBilling)
QND_BILLING_NATIVES(AmazonInAppBilling)
#undef QND_BILLING_NATIVES
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductReceiptAdapterCallBack(
    JNIEnv*, jobject, jstring productId, jstring purchaseData, jstring signature, jstring priceInfo);
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductReceiptAdapterCallBack(
    JNIEnv*, jobject, jstring productId, jstring receipt, jstring signature, jstring transactionId,
    jstring amazonUserId);
}
