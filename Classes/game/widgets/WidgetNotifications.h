// The names of the widgets' notifications.
#pragma once

namespace gvb {
namespace WidgetNotifications {

// The settings button was pressed (object: the button).
inline constexpr const char* kSettingsClick = "SettingsButton::OnSettingsClick";

}  // namespace WidgetNotifications
}  // namespace gvb
