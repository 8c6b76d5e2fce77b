#pragma once
// Script vertex buffers as the buffer module and graphics shut-down reach them.
#include "Files/Graphics/VertexBuffer.h"
