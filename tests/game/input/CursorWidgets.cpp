// The test widget: it logs each user event it receives with what the cursor system told
// it, and may drop the cursor's focus in its click event as many menu widgets do.
#include "CursorWorld.h"

namespace kwtest {
std::vector<std::string>& WidgetEvents() {
  static std::vector<std::string> events;
  return events;
}
std::vector<std::string>& WidgetDetails() {
  static std::vector<std::string> details;
  return details;
}
}  // namespace kwtest

namespace kts {

InstVar label("label");
InstVar defocusOnClick("defocusOnClick");

namespace {
void Received(int n) {
  kwtest::WidgetEvents().push_back(kwtest::Show(label) + std::to_string(n));
  kwtest::WidgetDetails().push_back(kwtest::Show(label) + std::to_string(n) + " input " + kwtest::Show(mouse_input) +
                                    " player " + kwtest::Show(mouse_player) + " mode " +
                                    kwtest::Show(mouse_disp_mode) + " at " + kwtest::Show(mouse_xpos) + "," +
                                    kwtest::Show(mouse_ypos));
}
}  // namespace

KTS_EVENT(obj_test_widget, Other, 10) { Received(0); }
KTS_EVENT(obj_test_widget, Other, 11) {
  Received(1);
  if (defocusOnClick) scr_mouse_defocus(mouse_input);
}
KTS_EVENT(obj_test_widget, Other, 12) { Received(2); }
KTS_EVENT(obj_test_widget, Other, 13) { Received(3); }

}  // namespace kts
