#pragma once
// The runner's embedded image table (the images compiled into the runner). Game thread
// only.

// Whether a pointer lies inside one of the embedded images: such an image belongs to
// the table, never to a texture made from it.
bool IsInEmbeddedImageTable(const void* p);
