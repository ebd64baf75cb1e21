#include "gui/app/startarguments.h"

namespace tovana {

StartRequest parseStartArguments(const QStringList &arguments)
{
    StartRequest request;
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--export-icon")) {
        request.exportIcon = true;
        request.iconPath = arguments.at(2);
        return request;
    }
    for (int i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).startsWith(QLatin1Char('-')))
            request.paths << arguments.at(i);
    }
    return request;
}

} // namespace tovana
