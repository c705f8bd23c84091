#include <gtest/gtest.h>

#include "app/GVBGameLayer.h"
#include "framework/QNDNotificationCenter.h"

namespace {

// The game layer runs added frame work once per frame, before the
// framework's notification delivery of that frame; work added later runs
// beside it instead of replacing it.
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
  const int pump = gvb::GVBGameLayer::AddFrameWork([&] {
    order.push_back("pump");
    centre->postNotification("FramePumpProbe", nullptr);
  });
  auto* layer = new gvb::GVBGameLayer();
  layer->DrawFrame();
  layer->DrawFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"pump", "delivery", "pump", "delivery"}));
  const int other = gvb::GVBGameLayer::AddFrameWork([&] { order.push_back("other"); });
  layer->DrawFrame();
  EXPECT_EQ(order,
            (std::vector<std::string>{"pump", "delivery", "pump", "delivery", "pump", "other", "delivery"}));
  gvb::GVBGameLayer::RemoveFrameWork(pump);
  gvb::GVBGameLayer::RemoveFrameWork(other);
  layer->DrawFrame();
  EXPECT_EQ(order.size(), 7u);
  centre->removeObserver(probe, "FramePumpProbe");
  layer->release();
  probe->release();
}

}  // namespace
