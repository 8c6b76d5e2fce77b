// Particle walls: bands of small sprites drifting across a rectangle. Nothing is kept
// between calls: every particle is recomputed from the seed, game time and the clock,
// so the same call made every frame animates a stable set.
#include "game/presentation/drawing/drawing.h"

namespace kts {

// Arguments: x1, y1, x2, y2, sprite, start and end scale, start and end alpha, colour,
// wobble, direction (true: along x), mean journey time, its spread, count, seed. Each
// particle takes six draws from the shared generator, so adding particles leaves the
// first ones where they were; the generator is left where the last particle left it.
Value scr_draw_particle_wall(const Args& args) {
  KTS_FRAME(scr_draw_particle_wall);
  Value x1 = args[0], y1 = args[1], x2 = args[2], y2 = args[3];
  Value sprite = args[4];
  Value scaleStart = args[5], scaleEnd = args[6];
  Value alphaStart = args[7], alphaEnd = args[8];
  Value colour = args[9];
  Value wobble = args[10];
  Value direction = args[11];
  Value duration = args[12], durationSpread = args[13];
  Value count = args[14];
  Value seed = args[15];
  random_set_seed(seed);
  // Shifted so that the phase below is never negative.
  Value gt = game_time() + duration + durationSpread;
  for (Value i = 0; i < count; ++i) {
    Value r = random_range(0, duration);
    Value P = random_range(duration - durationSpread, duration + durationSpread);
    Value t = (gt - r) % P / P;
    Value w = random_range(-wobble, wobble);
    Value sx = 0.9, sy = 1.4;
    if (math_sparkle_check(200)) {
      sx = 0.7;
      sy = 0.7;
    }
    Value px, py;
    if (direction) {
      py = random_range(y1, y2);
      px = x1 + (x2 - x1) * t;
    } else {
      px = random_range(x1, x2);
      py = y1 + (y2 - y1) * t;
    }
    // One full wobble per journey.
    Value phase = random_range(0, P);
    Value wave = math_wave_between(-w, w, P, phase, gt);
    if (direction) {
      py += wave;
    } else {
      px += wave;
    }
    Value scale = scaleStart + (scaleEnd - scaleStart) * t;
    Value alpha = alphaStart + (alphaEnd - alphaStart) * t;
    draw_sprite_ext(sprite, image_index, px, py, scale * sx, scale * sy, t, colour, alpha);
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scr_draw_particle_wall);

// The cluster variant: no seed of its own, no twinkle, and each particle drawn as
// argument 15 copies scattered within 200 pixels, turning once per journey.
Value scr_draw_particle_wall2(const Args& args) {
  KTS_FRAME(scr_draw_particle_wall2);
  Value x1 = args[0], y1 = args[1], x2 = args[2], y2 = args[3];
  Value sprite = args[4];
  Value scaleStart = args[5], scaleEnd = args[6];
  Value alphaStart = args[7], alphaEnd = args[8];
  Value colour = args[9];
  Value wobble = args[10];
  Value direction = args[11];
  Value duration = args[12], durationSpread = args[13];
  Value count = args[14];
  Value copies = args[15];
  Value gt = game_time() + duration + durationSpread;
  for (Value i = 0; i < count; ++i) {
    Value r = random_range(0, duration);
    Value P = random_range(duration - durationSpread, duration + durationSpread);
    Value t = (gt - r) % P / P;
    Value w = random_range(-wobble, wobble);
    Value px, py;
    if (direction) {
      py = random_range(y1, y2);
      px = x1 + (x2 - x1) * t;
    } else {
      px = random_range(x1, x2);
      py = y1 + (y2 - y1) * t;
    }
    Value phase = random_range(0, P);
    Value wave = math_wave_between(-w, w, P, phase, gt);
    if (direction) {
      py += wave;
    } else {
      px += wave;
    }
    Value scale = scaleStart + (scaleEnd - scaleStart) * t;
    Value alpha = alphaStart + (alphaEnd - alphaStart) * t;
    for (Value j = 0; j < copies; ++j) {
      Value angle = t * 360;
      Value dy = random_range(-200, 200);
      Value dx = random_range(-200, 200);
      draw_sprite_ext(sprite, image_index, px + dx, py + dy, scale, scale, angle, colour, alpha);
    }
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scr_draw_particle_wall2);

}  // namespace kts
