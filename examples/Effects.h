#pragma once

// Effects belong to an image and follow its shape; they are drawn in the order of adding, and their lengths
// are in inches here. Filters are images of their own, which recolour whatever lies beneath them.

#include "Com.h"

void AddShadow(const Image& image, float distance, float softness, float opacity);
void AddOuterGlow(const Image& image, COLORREF color, float spread);
void AddInnerGlow(const Image& image, COLORREF color, float choke);
void AddOutline(const Image& image, COLORREF color, float width);

Image BlackAndWhiteFilter();
Image SepiaFilter();
Image CrossProcessFilter();
