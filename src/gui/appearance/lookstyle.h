#pragma once

#include <QProxyStyle>

namespace tovana {

// Fusion, with the tool bar's overflow button drawn like the other tool icons: Fusion's own
// sets up the icon theme and its plugins first, which the window's first picture would wait for.
class LookStyle : public QProxyStyle {
    Q_OBJECT

public:
    LookStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace tovana
