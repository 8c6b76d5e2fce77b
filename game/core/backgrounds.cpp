// The older interface's room backgrounds by slot: slots 0 to 7 and the colour slot -1,
// each a layer of the current room found by its name and holding one background
// element. The slot number is the one character after the name's prefix, so only slots
// 0 to 9 can be told from a name. A property is written and read one code at a time.
#include "game/core/core.h"

namespace kts {

Value compat_init_background() {
  KTS_FRAME_NAMED("__init_background");
  return undefined;
}
KTS_SCRIPT_NAMED(compat_init_background, "__init_background");

// Builds (or rebuilds) a slot's layer with all its properties, and places every
// compatibility layer outside the depths of the room's own layers, 100 apart: the
// foregrounds in front of all, the backgrounds and the colour layer behind all.
// Arguments: slot, visible, foreground, sprite, x, y, htiled, vtiled, xscale, yscale,
// stretch, hspeed, vspeed, blend, alpha. Answers [element, layer].
Value compat_background_set_element(const Args& args) {
  KTS_FRAME_NAMED("__background_set_element");
  Value slot = args[0];
  Value visible = args[1];
  Value foreground = args[2];
  Value sprite = args[3];
  Value x = args[4];
  Value y = args[5];
  Value htiled = args[6];
  Value vtiled = args[7];
  Value xscale = args[8];
  Value yscale = args[9];
  Value stretch = args[10];
  Value hspeed = args[11];
  Value vspeed = args[12];
  Value blend = args[13];
  Value alpha = args[14];

  Value nearest = 1000000000;
  Value farthest = -1000000000;
  Value step = 100;
  Value slotLayers = array_create(8, -1);
  Value slotForeground = array_create(8, false);
  Value colourLayer = -1;
  Value layers = layer_get_all();
  for (Value i = 0; i < array_length(layers); ++i) {
    Value layer = layers[i];
    Value name = layer_get_name(layer);
    if (string_pos("Compatibility_Foreground_", name) > 0) {
      Value digit = string_char_at(name, 26);
      if (digit == "") continue;
      Value n = real(digit);
      slotLayers[n] = layer;
      slotForeground[n] = true;
    } else if (string_pos("Compatibility_Background_", name) > 0) {
      Value digit = string_char_at(name, 26);
      if (digit == "") continue;
      Value n = real(digit);
      slotLayers[n] = layer;
      slotForeground[n] = false;
    } else if (string_pos("Compatibility_Colour", name) > 0) {
      colourLayer = layer;
    } else {
      Value d = layer_get_depth(layer);
      if (d < nearest) nearest = d;
      if (d > farthest) farthest = d;
    }
  }
  farthest = farthest + step + 1000;
  nearest = nearest - step;
  farthest = max(farthest, 2147483600);
  nearest = min(nearest, -2147482000);
  for (Value n = 0; n < 8; ++n) {
    if (slotLayers[n] == -1) continue;
    if (slotForeground[n]) {
      layer_depth(slotLayers[n], nearest - n * step);
    } else {
      layer_depth(slotLayers[n], farthest - step - n * step);
    }
  }
  if (colourLayer != -1) layer_depth(colourLayer, farthest);

  Value name;
  Value depth;
  Value old;
  if (slot != -1 && foreground == true) {
    name = "Compatibility_Foreground_" + string(slot);
    depth = nearest - slot * step;
  } else if (slot != -1) {
    name = "Compatibility_Background_" + string(slot);
    depth = farthest - step - slot * step;
  } else {
    name = "Compatibility_Colour";
    depth = farthest;
  }
  old = slot != -1 ? Value(slotLayers[slot]) : colourLayer;
  if (old != -1) layer_destroy(old);

  Value layer = layer_create(depth, name);
  layer_x(layer, x);
  layer_y(layer, y);
  layer_hspeed(layer, hspeed);
  layer_vspeed(layer, vspeed);
  Value element = layer_background_create(layer, sprite);
  layer_background_visible(element, visible);
  layer_background_htiled(element, htiled);
  layer_background_vtiled(element, vtiled);
  layer_background_xscale(element, xscale);
  layer_background_yscale(element, yscale);
  layer_background_stretch(element, stretch);
  layer_background_blend(element, blend);
  layer_background_alpha(element, alpha);
  Value made = array_create(2);
  made[0] = element;
  made[1] = layer;
  return made;
}
KTS_SCRIPT_NAMED(compat_background_set_element, "__background_set_element");

// A slot's [element, layer, foreground]: the first layer carrying its name, the last
// background element on it. A slot with no layer is made with the default properties;
// a layer without a background element gives [-1, -1, -1].
Value compat_background_get_element(const Value& slot) {
  KTS_FRAME_NAMED("__background_get_element");
  Value info = array_create(3, -1);
  Value foreground = false;
  Value found = -1;
  Value layers = layer_get_all();
  for (Value i = 0; i < array_length(layers); ++i) {
    Value layer = layers[i];
    Value name = layer_get_name(layer);
    if (string_pos("Compatibility_Foreground_", name) > 0) {
      Value digit = string_char_at(name, 26);
      if (digit == "") continue;
      if (real(digit) == slot) {
        found = layer;
        foreground = true;
        break;
      }
    } else if (string_pos("Compatibility_Background_", name) > 0) {
      Value digit = string_char_at(name, 26);
      if (digit == "") continue;
      if (real(digit) == slot) {
        found = layer;
        foreground = false;
        break;
      }
    } else if (slot == -1 && string_pos("Compatibility_Colour", name) > 0) {
      found = layer;
      foreground = false;
      break;
    }
  }
  if (found != -1) {
    Value elements = layer_get_all_elements(found);
    for (Value j = 0; j < array_length(elements); ++j) {
      if (layer_get_element_type(elements[j]) == 1) {
        info[0] = elements[j];
        info[1] = found;
        info[2] = foreground;
      }
    }
  } else {
    Value made =
        compat_background_set_element({slot, false, false, -1, 0, 0, true, true, 1, 1, false, 0, 0, 16777215, 1});
    info[0] = made[0];
    info[1] = made[1];
    info[2] = false;
  }
  return info;
}
KTS_SCRIPT_NAMED(compat_background_get_element, "__background_get_element");

// Writes one property; always -1. Changing the foreground flag rebuilds the slot on
// the other side with every other property kept.
Value compat_background_set_internal(const Value& code, const Value& slot, const Value& value, const Value& info) {
  KTS_FRAME_NAMED("__background_set_internal");
  if (info[0] == -1) return -1;
  Value element = info[0];
  Value layer = info[1];
  Value flag = info[2];
  if (code == 0) {
    layer_set_visible(layer, value);
    layer_background_visible(element, value);
  } else if (code == 1) {
    if (round(value) != round(flag)) {
      Value visible = layer_get_visible(layer);
      Value sprite = layer_background_get_sprite(element);
      Value htiled = layer_background_get_htiled(element);
      Value vtiled = layer_background_get_vtiled(element);
      Value stretch = layer_background_get_stretch(element);
      Value blend = layer_background_get_blend(element);
      Value alpha = layer_background_get_alpha(element);
      Value xscale = layer_background_get_xscale(element);
      Value yscale = layer_background_get_yscale(element);
      Value x = layer_get_x(layer);
      Value y = layer_get_y(layer);
      Value hspeed = layer_get_hspeed(layer);
      Value vspeed = layer_get_vspeed(layer);
      compat_background_set_element(
          {slot, visible, value, sprite, x, y, htiled, vtiled, xscale, yscale, stretch, hspeed, vspeed, blend, alpha});
    }
  } else if (code == 2) {
    layer_background_change(element, value);
    if (sprite_exists(value)) {
      layer_background_blend(element, 16777215);
      layer_background_alpha(element, 1);
    }
  } else if (code == 3) {
    layer_x(layer, value);
  } else if (code == 4) {
    layer_y(layer, value);
  } else if (code == 7) {
    layer_background_htiled(element, value);
  } else if (code == 8) {
    layer_background_vtiled(element, value);
  } else if (code == 9) {
    layer_background_xscale(element, value);
  } else if (code == 10) {
    layer_background_yscale(element, value);
  } else if (code == 11) {
    layer_hspeed(layer, value);
  } else if (code == 12) {
    layer_vspeed(layer, value);
  } else if (code == 13) {
    layer_background_blend(element, value);
  } else if (code == 14) {
    layer_background_alpha(element, value);
  }
  return -1;
}
KTS_SCRIPT_NAMED(compat_background_set_internal, "__background_set_internal");

// Reads one property; -1 for a code outside the table or a slot without an element.
// An info whose element is gone is looked up again.
Value compat_background_get_internal(Value code, Value slot, Value info) {
  KTS_FRAME_NAMED("__background_get_internal");
  if (info[0] == -1 || !layer_background_exists(info[1], info[0])) {
    info = compat_background_get_element(slot);
    if (info[0] == -1) return -1;
  }
  Value element = info[0];
  Value layer = info[1];
  Value result = -1;
  if (code == 0) {
    result = layer_get_visible(layer);
  } else if (code == 1) {
    result = info[2];
  } else if (code == 2) {
    result = layer_background_get_sprite(element);
  } else if (code == 3) {
    result = layer_get_x(layer);
  } else if (code == 4) {
    result = layer_get_y(layer);
  } else if (code == 5) {
    result = sprite_get_width(layer_background_get_sprite(element));
  } else if (code == 6) {
    result = sprite_get_height(layer_background_get_sprite(element));
  } else if (code == 7) {
    result = layer_background_get_htiled(element);
  } else if (code == 8) {
    result = layer_background_get_vtiled(element);
  } else if (code == 9) {
    result = layer_background_get_xscale(element);
  } else if (code == 10) {
    result = layer_background_get_yscale(element);
  } else if (code == 11) {
    result = layer_get_hspeed(layer);
  } else if (code == 12) {
    result = layer_get_vspeed(layer);
  } else if (code == 13) {
    result = layer_background_get_blend(element);
  } else if (code == 14) {
    result = layer_background_get_alpha(element);
  }
  return result;
}
KTS_SCRIPT_NAMED(compat_background_get_internal, "__background_get_internal");

// Writes a property of a slot (making the slot when it has no layer) and answers what
// it reads afterwards.
Value compat_background_set(const Value& code, const Value& slot, const Value& value) {
  KTS_FRAME_NAMED("__background_set");
  Value info = compat_background_get_element(slot);
  compat_background_set_internal(code, slot, value, info);
  return compat_background_get_internal(code, slot, info);
}
KTS_SCRIPT_NAMED(compat_background_set, "__background_set");

}  // namespace kts
