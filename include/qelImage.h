#pragma once

// qelImage, the image-composition library: all that a host compiles against. It needs C++17 or later and
// gives Microsoft's compiler and GCC the same binary interface. There is nothing to link: objects come from
// CoCreateInstance.

#include "qel/Barcodes.h"
#include "qel/Bitmap.h"
#include "qel/Classes.h"
#include "qel/ColorSpace.h"
#include "qel/Composition.h"
#include "qel/Effects.h"
#include "qel/Filters.h"
#include "qel/Geometry.h"
#include "qel/Image.h"
#include "qel/ImageArchive.h"
#include "qel/ImageEffects.h"
#include "qel/ImageEvents.h"
#include "qel/ImageLayout.h"
#include "qel/ImagePersistence.h"
#include "qel/Keying.h"
#include "qel/Text.h"
#include "qel/Vectors.h"
