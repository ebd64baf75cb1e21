/*
 * Builds on Fusion and answers two icon requests, the tool bar's horizontal and vertical overflow
 * arrows, with toolIcon's tinted drawings; any other request goes on to QProxyStyle with its
 * arguments unchanged.
 */
#include "gui/appearance/lookstyle.h"

#include "gui/appearance/icons.h"

namespace tovana {

LookStyle::LookStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

QIcon LookStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                              const QWidget *widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return toolIcon(QStringLiteral("chevrons-right"));
    case SP_ToolBarVerticalExtensionButton:
        return toolIcon(QStringLiteral("chevrons-down"));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

} // namespace tovana
