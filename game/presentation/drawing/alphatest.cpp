// The alpha-test switches under script names of their own; the state lives in the
// engine's render state until it is set again.
#include "game/presentation/drawing/drawing.h"

namespace kts {

Value draw_set_alpha_test(const Value& enable) {
  KTS_FRAME(draw_set_alpha_test);
  gpu_set_alphatestenable(enable);
  return undefined;
}
KTS_SCRIPT(draw_set_alpha_test);

Value draw_set_alpha_test_ref_value(const Value& reference) {
  KTS_FRAME(draw_set_alpha_test_ref_value);
  gpu_set_alphatestref(reference);
  return undefined;
}
KTS_SCRIPT(draw_set_alpha_test_ref_value);

}  // namespace kts
