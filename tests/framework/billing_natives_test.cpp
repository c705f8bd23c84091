// test-labels: nosan
// The twelve exported billing natives as the Java side calls them: with Java
// strings from a real VM started in this process, on the VM's thread and on
// a native thread attached to it; each posts its platform notification with
// the converted texts, delivered on the main thread.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "engine/Engine.h"
#include "engine/String.h"
#include "framework/InAppNatives.h"
#include "framework/InAppTypes.h"
#include "framework/QNDNotificationCenter.h"

namespace {

// Every platform notification the natives post, in order, as "name|texts".
class Posts : public engine::Object {
 public:
  // Listens to the platform notifications themselves, with no bridge in between, so what is
  // recorded is exactly what the natives posted.
  Posts() {
    add(quandor::kProductsLoadedNotification, ENGINE_OBJECT_HANDLER(Posts::Loaded));
    add(quandor::kProductsLoadFailedNotification, ENGINE_OBJECT_HANDLER(Posts::LoadFailed));
    add(quandor::kProductPurchasedNotification, ENGINE_OBJECT_HANDLER(Posts::Purchased));
    add(quandor::kProductPurchaseFailedNotification, ENGINE_OBJECT_HANDLER(Posts::Failed));
    add(quandor::kProductPurchaseCancelledNotification, ENGINE_OBJECT_HANDLER(Posts::Cancelled));
    add(quandor::kProductReceiptNotification, ENGINE_OBJECT_HANDLER(Posts::Receipt));
  }
  ~Posts() override {
    for (const char* n : names_)
      quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, n);
  }
  std::vector<std::string> seen;

 private:
  void add(const char* name, engine::ObjectHandler h) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(this, h, name);
    names_.push_back(name);
  }
  static std::string text(engine::Object* o) {
    auto* s = dynamic_cast<engine::String*>(o);
    // The marker keeps a missing or wrongly typed object apart from a string that is merely empty.
    return s ? s->text() : "<none>";
  }
  static std::string tx(engine::Object* o) {
    auto* t = dynamic_cast<quandor::InAppPaymentTransaction*>(o);
    if (!t) return "<none>";
    // Seven fields in a fixed order: product, receipt, transaction id, signature, price info, user
    // id and error. Empty fields still leave their bars, so a failure with only an error text
    // reads as "failed", seven bars and "declined".
    return t->getProductIdentifier() + "|" + t->getBase64Receipt() + "|" + t->getTransactionIdentifier() +
           "|" + t->getTransactionSignature() + "|" + t->getGooglePriceInfo() + "|" + t->getAmazonUserID() +
           "|" + t->getTransactionErrorDescription();
  }
  void Loaded(engine::Object* o) { seen.push_back("loaded|" + text(o)); }
  void LoadFailed(engine::Object* o) { seen.push_back("loadFailed|" + text(o)); }
  void Purchased(engine::Object* o) { seen.push_back("purchased|" + tx(o)); }
  void Failed(engine::Object* o) { seen.push_back("failed|" + tx(o)); }
  void Cancelled(engine::Object* o) { seen.push_back("cancelled|" + tx(o)); }
  void Receipt(engine::Object* o) { seen.push_back("receipt|" + tx(o)); }
  // Holds the pointers, not copies, so the names must outlive this object, as the notification
  // constants do.
  std::vector<const char*> names_;
};

class BillingNatives : public ::testing::Test {
 protected:
  // Runs once for the suite because a process can create only one Java VM. The thread that creates
  // it is attached to it from then on, which is what env() relies on.
  static void SetUpTestSuite() {
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    JNIEnv* env = nullptr;
    ASSERT_EQ(JNI_CreateJavaVM(&vm_, reinterpret_cast<void**>(&env), &args), JNI_OK);
  }
  void SetUp() override { engine::markMainThread(); }
  static JNIEnv* env() {
    JNIEnv* e = nullptr;
    // Gives null on a thread that is not attached, so this serves only the thread that created the
    // VM; the other thread uses the environment it gets on attaching.
    vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
  }
  // The natives of one billing class, called with Java strings.
  static void callAll(JNIEnv* e, bool amazon) {
    // The strings are local references, valid only on the thread that owns this environment, so
    // each call of callAll makes its own.
    auto s = [e](const char* t) { return e->NewStringUTF(t); };
    if (amazon) {
      Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductsLoadedCallBack(e, nullptr);
      Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductsLoadFailedCallBack(e, nullptr,
                                                                                      s("no store"));
      Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductPurchasedCallBack(e, nullptr, s("pack.a"));
      Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductPurchaseFailedCallBack(e, nullptr,
                                                                                         s("declined"));
      Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductPurchaseCancelledCallBack(e, nullptr,
                                                                                            s("gone"));
      // This native is given the transaction id and the user id as arguments of their own, so the
      // receipt can be plain text.
      Java_com_quandor_qndjavalib_AmazonInAppBilling_nativeProductReceiptAdapterCallBack(
          e, nullptr, s("pack.a"), s("receipt-a"), s("sig-a"), s("amzn-7"), s("user-9"));
    } else {
      Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductsLoadedCallBack(e, nullptr);
      Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductsLoadFailedCallBack(e, nullptr, s("no store"));
      Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductPurchasedCallBack(e, nullptr, s("pack.g"));
      Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductPurchaseFailedCallBack(e, nullptr,
                                                                                      s("declined"));
      Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductPurchaseCancelledCallBack(e, nullptr,
                                                                                         s("gone"));
      // No transaction id is passed here: it has to come from the orderId in the receipt's JSON.
      // The two escaped bytes are an accented letter in UTF-8, which checks that text outside
      // ASCII survives the conversion from a Java string.
      Java_com_quandor_qndjavalib_QNDInAppBilling_nativeProductReceiptAdapterCallBack(
          e, nullptr, s("pack.g"), s("{\"orderId\":\"GPA.\xc3\xa9\",\"n\":1}"), s("sig-g"), s("price-info"));
    }
  }
  static JavaVM* vm_;
};
JavaVM* BillingNatives::vm_ = nullptr;

TEST_F(BillingNatives, EachPostsItsNotificationWithTheConvertedTexts) {
  Posts posts;
  callAll(env(), false);
  // From a native thread of the Java side's own, attached to the VM.
  std::thread([] {
    JNIEnv* e = nullptr;
    ASSERT_EQ(vm_->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr), JNI_OK);
    callAll(e, true);
    vm_->DetachCurrentThread();
  }).join();
  testsupport::deliver();
  // The texts "Success" and "Unknown Error" are not passed by callAll: the first goes with every
  // loaded notice, the second stands where a transaction was given no error text. In the first
  // receipt the id field shows the orderId taken from the JSON.
  const std::vector<std::string> expected = {
      "loaded|Success",
      "loadFailed|no store",
      "purchased|pack.g||||||Unknown Error",
      "failed|||||||declined",
      "cancelled|||||||gone",
      "receipt|pack.g|{\"orderId\":\"GPA.\xc3\xa9\",\"n\":1}|GPA.\xc3\xa9|sig-g|price-info||Unknown Error",
      "loaded|Success",
      "loadFailed|no store",
      "purchased|pack.a||||||Unknown Error",
      "failed|||||||declined",
      "cancelled|||||||gone",
      "receipt|pack.a|receipt-a|amzn-7|sig-a||user-9|Unknown Error",
  };
  // Comparing whole lists also catches a notification that is posted twice, left out or out of
  // order.
  EXPECT_EQ(posts.seen, expected);
}

}  // namespace
