#include <gtest/gtest.h>

#include "app/GVBGameLayer.h"
#include "framework/QNDNotificationCenter.h"

namespace {

// The game layer runs the registered pump once per frame, before the
// framework's notification delivery of that frame.
TEST(FramePump, RunsOncePerFrameBeforeTheDelivery) {
  std::vector<std::string> order;
  struct Probe : engine::Object {
    std::vector<std::string>* order;
    void on(engine::Object*) { order->push_back("delivery"); }
  };
  auto* probe = new Probe();
  probe->order = &order;
  auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  centre->addObserver(probe, static_cast<engine::ObjectHandler>(&Probe::on), "FramePumpProbe");
  gvb::GVBGameLayer::SetFramePump([&] {
    order.push_back("pump");
    centre->postNotification("FramePumpProbe", nullptr);
  });
  auto* layer = new gvb::GVBGameLayer();
  layer->DrawFrame();
  layer->DrawFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"pump", "delivery", "pump", "delivery"}));
  gvb::GVBGameLayer::SetFramePump(nullptr);
  layer->DrawFrame();
  EXPECT_EQ(order.size(), 4u);
  centre->removeObserver(probe, "FramePumpProbe");
  layer->release();
  probe->release();
}

}  // namespace
