#pragma once
// The draw state (colour, alpha, circle precision and the drawing switches) and the
// primitive drawing routines that turn points, lines, rectangles, ellipses and user
// primitives into vertices of the batch. Game thread only.
#include <cstdint>

// Game preparation (modern runtime): the options chunk's default draw colour becomes
// the current one.
void Draw_ApplyDefaultColour();
// A filled rectangle in one colour (0xBBGGRR) at every corner.
void Draw_Rectangle(float x1, float y1, float x2, float y2, uint32_t colour);

// --- the draw state --------------------------------------------------------------------------
void Draw_SetColour(uint32_t colour);
// The packed draw colour 0xAABBGGRR.
uint32_t Draw_GetPackedColour();
// The draw colour (0xBBGGRR) and alpha (0..1) of the drawing built-ins.
uint32_t Draw_GetColour();
float Draw_GetAlpha();
void Draw_SetAlpha(float alpha);
uint8_t Draw_GetAlphaByte();
void Draw_SetCirclePrecision(int n);
int Draw_GetCirclePrecision();
// Clears colour, depth (1) and stencil (0) of the current targets.
void Draw_Clear(uint32_t packed);
void Draw_ClearAlpha(uint32_t colour, float alpha);

// --- primitives (colours 0xBBGGRR; the current alpha applies) -------------------------------
void GR_Draw_Point(float x, float y);
void GR_Draw_Point_Colour(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Line_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width);
void GR_Draw_Line_Width_Colour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Rectangle_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                              uint32_t c4, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline);
void GR_Draw_RoundRect_Colour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t c1, uint32_t c2,
                              bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Ellipse_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_Circle_Colour(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_Triangle_Colour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                             uint32_t c3, bool outline);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder);

// --- user primitives ---------------------------------------------------------------------------
constexpr int PRIMITIVE_MAX_VERTICES = 1001;
// texture: -1 none, a texture id, or a texture-page entry reference.
void GR_Primitive_Begin(int kind, int64_t texture);
void GR_Primitive_Vertex(float x, float y);
void GR_Primitive_Vertex_Colour(float x, float y, uint32_t colour, float alpha);
void GR_Primitive_Vertex_Texture(float x, float y, float u, float v);
void GR_Primitive_Vertex_Texture_Colour(float x, float y, float u, float v, uint32_t colour, float alpha);
void GR_Primitive_End();
int GR_Primitive_VertexCount();

// --- direct entry points of compiled code ------------------------------------------------------
class CInstance;
void Draw_SpriteExt_Self(CInstance* inst, int sprite, float subimage, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha);
void Draw_SpritePart_Self(CInstance* inst, int sprite, float subimage, float left, float top, float width,
                          float height, float x, float y);

// Registers the graphics group of built-ins in its fixed order.
void Graphics_RegisterFunctions();

void Draw_ResetState();
bool Draw_StateIsFresh();
void DrawBuiltins_ResetState();
bool DrawBuiltins_StateIsFresh();
