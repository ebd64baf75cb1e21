/*
 * Returns two macros as QStrings; each must expand to a string literal.
 */
#include "core/common/constants.h"

namespace tovana {

QString makerWebAddress()
{
    return QStringLiteral(TOVANA_MAKER_URL);
}

QString updateServiceHost()
{
    return QStringLiteral(TOVANA_UPDATE_HOST);
}

} // namespace tovana
