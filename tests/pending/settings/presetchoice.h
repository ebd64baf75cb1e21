#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace tovana::test {

namespace detail {

inline QtMessageHandler &outerHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform can neither raise a popup nor grab the keyboard for it, and says so
// every time; nothing else is dropped.
inline void dropPopupNotes(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        outerHandler()(type, context, text);
}

} // namespace detail

// Picks an item of the built-in `preset` combo box the way a user does: opens its list, moves to
// the item and presses Enter. False when the combo box or the item is missing.
inline bool choosePreset(QWidget *settingsRoot, int index)
{
    auto *preset = settingsRoot->findChild<QComboBox *>(QStringLiteral("preset"));
    if (!preset || index < 0 || index >= preset->count())
        return false;
    detail::outerHandler() = qInstallMessageHandler(detail::dropPopupNotes);
    preset->showPopup();
    QAbstractItemView *list = preset->view();
    list->setCurrentIndex(preset->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    qInstallMessageHandler(detail::outerHandler());
    return preset->currentIndex() == index && !list->isVisible();
}

} // namespace tovana::test
