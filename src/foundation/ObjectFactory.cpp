#include "foundation/ObjectFactory.h"

#include "foundation/Registration.h"
#include "framework/ThisModule.h"

namespace qel {

bool CQelObjectFactory::UpdateRegistry(bool add) const
{
    return add ? RegisterServerClass(classId, progId, ThisModule(), "Apartment", progId)
               : UnregisterServerClass(classId, progId);
}

} // namespace qel
