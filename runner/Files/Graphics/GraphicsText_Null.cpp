// The font module's built-in font and distance-field switch, until it has them: no
// built-in font, and SDF runs draw with the current shader. Weak, so that the real
// ones (or a test's) take their place.
#include "Files/Graphics/GraphicsText.h"

[[gnu::weak]] CFontKW* Font_NewBuiltIn() { return nullptr; }
[[gnu::weak]] void Font_BeginSDF(CFontKW*) {}
[[gnu::weak]] void Font_EndSDF() {}
