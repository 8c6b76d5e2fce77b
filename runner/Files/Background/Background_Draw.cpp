// Drawing a part of a background: apart from the record's reading, so that what reads
// the game data alone needs no drawing.
#include "Files/Background/Background.h"
#include "Files/Graphics/Texture.h"

bool CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                              float angleDegrees, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  const float angle = angleDegrees * 3.1415927f / 180.0f;
  if (tpe) return GR_TPE_DrawGeneral(tpe, left, top, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
  if (texture < 0) return false;
  return GR_Texture_DrawGeneral(texture, left, top, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}
