/*
 * Gathers the factories of the module's object classes, from bitmaps and images to effects and
 * filters, into one table and hands out a read-only view of it. A class takes part by having its
 * header included here and one `FactoryOf` entry in the list; the length of the view follows from
 * the list, so no count has to be kept in step. The groups are only for the reader and leave no
 * trace in the table.
 */
#include "module/ClassTable.h"

#include "bitmap/color/ColorSpace.h"
#include "bitmap/color/ColorSpaceTable.h"
#include "bitmap/com/BitmapCOM.h"
#include "bitmap/com/BitmapInformationCOM.h"
#include "bitmap/keying/PrimatteCOM.h"
#include "content/barcode/ImageBarcode.h"
#include "content/text/image/ImageText.h"
#include "content/text/image/ImageTextPath.h"
#include "content/vector/ImageVector.h"
#include "content/vector/VectorCOM.h"
#include "effects/filters/FilterBlackAndWhite.h"
#include "effects/filters/FilterE6XP.h"
#include "effects/filters/FilterSepia.h"
#include "effects/layer/EffectBevelEmboss.h"
#include "effects/layer/EffectDropShadow.h"
#include "effects/layer/EffectInnerGlow.h"
#include "effects/layer/EffectOuterGlow.h"
#include "effects/layer/EffectOutline.h"
#include "image/archive/ImageArchive.h"
#include "image/bitmap/BitmapImage.h"
#include "image/composite/CompositeImage.h"
#include "image/container/ImageContainerLabeled.h"
#include "image/layout/ImageCollection.h"
#include "image/layout/ParseItem.h"

namespace qel {

// The list is built on the first call, and later calls answer the same entries. It must stay
// `static`: a span owns nothing, and the array behind an `initializer_list` lives only as long as
// the list itself, so with an ordinary local the caller would be left with a view of destroyed
// entries.
std::span<const CQelObjectFactory> ClassTable()
{
    // clang-format off
    static const std::initializer_list<CQelObjectFactory> classes = {
        // Bitmaps
        FactoryOf<CQelBitmapCOM>(),
        FactoryOf<CQelBitmapInformationCOM>(),
        FactoryOf<CQelColorSpace>(),
        FactoryOf<CQelColorSpaceTable>(),
        FactoryOf<CQelPrimatteCOM>(),

        // Composition
        FactoryOf<CQelImageArchive>(),
        FactoryOf<CQelBitmapImage>(),
        FactoryOf<CQelCompositeImage>(),
        FactoryOf<CQelImageContainer>(),
        FactoryOf<CQelImageContainerLabeled>(),
        FactoryOf<CQelImageCollection>(),
        FactoryOf<CQelImageParseItem>(),

        // Content
        FactoryOf<CQelTextImage>(),
        FactoryOf<CQelTextPathImage>(),
        FactoryOf<CQelBarcodeImage>(),
        FactoryOf<CQelBarcode2DImage>(),
        FactoryOf<CQelVectorImage>(),
        FactoryOf<CQelVectorCOM>(),

        // Effects and filters
        FactoryOf<CQelBevelEmbossEffect>(),
        FactoryOf<CQelDropShadowEffect>(),
        FactoryOf<CQelInnerGlowEffect>(),
        FactoryOf<CQelOuterGlowEffect>(),
        FactoryOf<CQelOutlineEffect>(),
        FactoryOf<CQelBlackAndWhiteFilter>(),
        FactoryOf<CQelE6XPFilter>(),
        FactoryOf<CQelSepiaFilter>(),
    };
    // clang-format on
    return classes;
}

} // namespace qel
