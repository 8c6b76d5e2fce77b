// The press-start screen, the last link of the start-up chain: the title logo builds up,
// the prompt fades in, the first input after the lock-out is taken as start, and after
// the confirmation sound and a short fade the menu controller in the same room shows the
// title menu. While this screen is up the menu stays hidden.
#include "game/input/input.h"
#include "game/presentation/presentation.h"
#include "game/settings/settings.h"
#include "game/text/text.h"

namespace kts {

namespace {
constexpr int kBandSprite = 134;
constexpr int kPromptShape = 77;
constexpr int kConfirmSound = 175;
// Pad buttons that count as start when released: start, face button 2 and face button 3.
constexpr int kPadStartButtons[] = {32778, 32769, 32770};
}  // namespace

KTS_EVENT(obj_pressStart, Create, 0) {
  timeLoaded = current_time;
  pressed = false;
  timePressed = current_time;
  mainAlpha = 0;
  startAlpha = 0;
  startStr = scr_lang_string("press_start");
  scr_mouse_register_observer_fs();
  scr_logodeco_init();
}

KTS_EVENT(obj_pressStart, Step, 0) {
  scr_logodeco_update(timeLoaded + 2400, 100);

  // The keyboard counts while held, so a key held through the lock-out starts at its
  // end; pad buttons count on release.
  if (!pressed && current_time - timeLoaded > 2400 && !os_is_paused()) {
    Value start = keyboard_check(1);
    for (Value i = 0; i < array_length(global::playerInputControllerPluggedIn); ++i) {
      if (!global::playerInputControllerPluggedIn[i]) continue;
      for (int button : kPadStartButtons) {
        if (gamepad_button_check_released(i, button)) start = true;
      }
    }
    if (scr_input_check_confirm(0) || scr_input_check_cancel(0)) start = true;
    if (start) {
      pressed = true;
      timePressed = current_time;
      scr_play_sound(kConfirmSound, 0);
    }
  }

  global::menuAlpha = 0;

  if (pressed) {
    mainAlpha = math_lerp_between(1, 0, timePressed, 200, current_time);
  } else {
    mainAlpha = math_lerp_between(0, 1, timeLoaded + 800, 600, current_time);
    startAlpha = math_lerp_between(0, 1, timeLoaded + 2800, 600, current_time);
  }

  if (mainAlpha <= 0 && pressed && current_time - timePressed > 400) {
    if (global::showfloorSkipStart) {
      if (global::showfloorForceDifficulty >= 0) scr_difficulty_change(global::showfloorForceDifficulty);
      with(obj_runMenu, [&] { scr_runmenu_main_startrun_multi(); });
    } else {
      with(obj_runMenu, [&] {
        scr_runmenu_main_setup();
        scr_runmenu_add_menu_fadein();
      });
    }
    instance_destroy();
  }
}

// A click anywhere, reported by the cursor system: taken long before the other inputs.
KTS_EVENT(obj_pressStart, Other, 11) {
  if (!pressed && current_time - timeLoaded > 200 && !os_is_paused()) {
    pressed = true;
    timePressed = current_time;
    scr_play_sound(kConfirmSound, 0);
  }
}

KTS_EVENT(obj_pressStart, Draw, 64) {
  Value alpha = mainAlpha * startAlpha;
  Value gx = scr_get_gx(400, 1);
  Value gy = scr_get_gy(0, 1);

  draw_sprite_ext(kBandSprite, 0, global::viewMinX - 100, gy, 10000, 0.6, 0, global::offBlackDark, alpha * 0.4);
  draw_sprite_ext(kPromptShape, 0, gx, gy, 2, 0.4, 0, 0, alpha * 0.4);
  draw_set_alpha(alpha);
  draw_line_width_color(-1000, gy - 30, 3000, gy - 30, 3, 16777215, 16777215);
  draw_line_width_color(-1000, gy + 30, 3000, gy + 30, 3, 16777215, 16777215);
  draw_set_alpha(1);

  // After the press a fast flicker; before it a slow blink that shows most of the time.
  if (pressed) {
    alpha *= math_bound(math_wave_between(1, 0, 100, 0, current_time - timePressed), 0, 1);
  } else {
    alpha *= math_bound(math_wave_between(-1, 3, 3000, 5500, current_time - timeLoaded), 0, 1);
  }
  scr_lang_draw_string_enjp_fancy(gx, gy, startStr, 0.6, 0.6, 0, 16777215, alpha, 5);

  gx = scr_get_gx(-500, 1);
  gy = scr_get_gy(-50, 1);
  scr_logodeco_draw(gx, gy, mainAlpha);
}

// The title's images, which the run map's main-menu executor asks for once it exists;
// until then the press-start screen's own placement asks the sprite manager for them.
KTS_ROOM_CC(AdventureRoom, 1) {
  with(obj_loadsprite_manager, [&] {
    lsm_sprites_startup();
    lsm_delete_other_sprites();
  });
}

}  // namespace kts
