#pragma once
#include <cstdint>
// Drawing the room: the frame's screen (Pre Draw, the room's views, Post Draw, the
// GUI) and the legacy backgrounds' scrolling. Game thread only.

void Draw_Screen();
// Advances the current room's legacy background offsets by their speeds.
void Room_ScrollBackgrounds();
// Per frame: the cameras updated (or the legacy views moved after what they follow),
// the visible views' ports registered for the mouse and the view-port scale factors.
void UpdateViews();
// The application surface put into the window at (x, y, w, h), letterboxed with keep
// aspect; with resetStates the render states around it are reset and the placement is
// recorded for the mouse mapping.
void DrawApplicationSurface(int surface, int x, int y, int w, int h, bool keepAspect, bool filtering,
                            bool resetStates);
// Sizes the port for the current room: the visible views' ports (at least 8 x 8), or
// the room without views.
void Room_SetWindowSize();
// The GUI transform: the view matrix that maps GUI coordinates onto the target (a move
// to z = 16000 included) and its inverse, with the scale and offset it applies.
void BuildGUIMatrix(float view[16], float inverse[16], float* scaleX, float* scaleY, float* offsetX,
                    float* offsetY);

struct GraphicsClipRect;
struct RValue;
struct CLayer;
struct CLayerBackgroundElement;
struct CLayerTilemapElement;
class CBackground;

// One view's drawing: clear, Draw Begin, the layers, Draw End.
void Draw_View(const GraphicsClipRect& cull);
// The room's visible layers, deepest first, each framed by its scripts.
void Draw_RoomLayers(const GraphicsClipRect& cull);
// A draw-type event on the drawable instances of the visible layers, with the layer
// scripts around each layer.
void Draw_LayerEvent(const GraphicsClipRect& cull, int type, int subtype);
// As Draw_LayerEvent without the drawing depth; with clear, clears the target with the
// window colour before the first event; answers whether it cleared.
bool Draw_PreDrawEvent(const GraphicsClipRect& cull, int type, int subtype, bool clear);
// Runs a layer's begin or end script (a script index or a method) as the layer's event.
void Layer_RunScript(int32_t layerId, const RValue& script, int type, int subtype);
// Calls the method of that name ("layer_begin", "layer_end") of the layer's effect
// struct with the layer id, as the layer's event; nothing without one.
void Layer_CallEffectMethod(CLayer* layer, const char* method, int type, int subtype);
void DrawBackgroundElement(const GraphicsClipRect& cull, CLayer* layer, CLayerBackgroundElement* element);
// With a layer, the element's place on it; without, at (x, y) (draw_tilemap).
void DrawTilemapElement(const GraphicsClipRect& cull, CLayer* layer, CLayerTilemapElement* element, float x, float y,
                        float depth);
// One tile of a tile set in the draw colour; false (and a console line) for an index
// outside the tile set.
bool DrawTile(CBackground* tileset, uint32_t tileData, int frame, float x, float y);
// Render states saved around a clip-masked sequence: applied to states 30, 25, 29, 28,
// 24, 4, 5, 10 and 11 in that order, a value of SAVED_STATE_UNCHANGED leaving its state.
constexpr uint32_t SAVED_STATE_UNCHANGED = 0xCAFEBABE;
struct SavedRenderStates {
  uint32_t values[9] = {SAVED_STATE_UNCHANGED, SAVED_STATE_UNCHANGED, SAVED_STATE_UNCHANGED,
                        SAVED_STATE_UNCHANGED, SAVED_STATE_UNCHANGED, SAVED_STATE_UNCHANGED,
                        SAVED_STATE_UNCHANGED, SAVED_STATE_UNCHANGED, SAVED_STATE_UNCHANGED};
  void Apply() const;
};
// The immediate tile drawing built-ins (draw_tile, draw_tilemap).
void RoomDraw_RegisterFunctions();
