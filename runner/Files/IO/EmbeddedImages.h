#pragma once
// The runner's own image table: images the runner carries itself (the particle shapes
// among them), drawn by code the first time the table is asked for and kept, read-only,
// until the process ends. Laid out as a count followed by (size, offset) pairs and the
// images, each a "RAW " image of 32-bit texels. Game thread only.
#include <cstdint>

struct DeviceTexture;

// Images of the table: 1-14 the particle shapes 0-13 (white texels, the shape in the
// alpha), 16 a spare the particle module keeps; 0 and 15 are single white texels.
constexpr int kEmbeddedImageCount = 17;
constexpr int kEmbeddedShapeSize = 64;

// The stored image n and its size in bytes; none (size 0) for an n outside the table.
const uint8_t* EmbeddedImage_Data(int n, int* size);
// A device texture made from image n through the texture image decoder; none for an n
// outside the table. The texture keeps pointing into the table, which it never frees.
DeviceTexture* GetEmbeddedImage(int n);
// Whether a pointer lies inside the table: such an image belongs to the table, never to
// a texture made from it.
bool IsInEmbeddedImageTable(const void* p);
