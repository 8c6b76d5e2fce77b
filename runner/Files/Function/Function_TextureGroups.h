#pragma once
// The texture and texture-group built-ins (newer runtime only) of the resource group.
void TextureGroup_RegisterFunctions();
