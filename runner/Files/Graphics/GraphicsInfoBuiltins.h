#pragma once
// The coloured and transformed text built-ins, draw_getpixel(_ext), screen_save(_part)
// and the sprite texture and information built-ins, registered in the graphics group
// at their places; and the plain sprite queries that open the resource group.
struct RValue;
class QXObjectBase;

typedef void (*GraphicsInfoBuiltin)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);
// The implementation of one of these graphics-group names; none for any other name.
GraphicsInfoBuiltin GraphicsInfo_FindBuiltin(const char* name);
// sprite_exists .. sprite_get_bbox_bottom, in their order.
void SpriteQuery_RegisterFunctions();
