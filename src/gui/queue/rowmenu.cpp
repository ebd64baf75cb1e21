/*
 * Builds the queue's context menu from a RowMenuState, runs it and returns the choice as a
 * RowAction. It carries out nothing itself; acting on the result is left to the caller.
 */
#include "gui/queue/rowmenu.h"

#include "gui/app/platformtexts.h"
#include "gui/appearance/icons.h"

#include <QAction>
#include <QHash>
#include <QMenu>

namespace tovana {

RowAction runRowMenu(QWidget *parent, const QPoint &globalPos, const RowMenuState &state)
{
    QMenu menu(parent);
    QHash<QAction *, RowAction> actions;
    // Registers each entry with its action as it is made, since the lookup at the end knows only
    // what is in the hash.
    const auto add = [&](RowAction action, const QString &text, const char *icon = nullptr) {
        QAction *a =
            icon ? menu.addAction(toolIcon(QLatin1String(icon)), text) : menu.addAction(text);
        actions.insert(a, action);
        return a;
    };
    add(RowAction::AddFiles, QStringLiteral("파일 추가(&A)..."), "file-plus");
    menu.addSeparator();
    QAction *perFile =
        add(RowAction::PerFileSettings, QStringLiteral("이 파일만 인코딩 설정(&S)..."));
    // Entries that depend on the state of a row are left out when they do not apply, whereas those
    // needing a selection stay visible and are greyed out below.
    if (state.hasOwnSettings)
        add(RowAction::ClearOwnSettings, QStringLiteral("개별 인코딩 설정 지우기(&C)"));
    QAction *subtitle =
        add(RowAction::ChooseSubtitle, QStringLiteral("자막 선택 (내장·외부)(&T)..."));
    if (state.offerLog)
        add(RowAction::ShowLog, state.logOfCancel ? QStringLiteral("로그 보기(&L)...")
                                                  : QStringLiteral("실패 원인 보기 (로그)(&L)..."));
    if (state.offerActivity)
        add(RowAction::ShowActivity, QStringLiteral("작업 기록 보기(&H)..."));
    if (state.offerEncodeAgain)
        add(RowAction::EncodeAgain, QStringLiteral("다시 인코딩(&E)"));
    menu.addSeparator();
    QAction *up = add(RowAction::MoveUp, QStringLiteral("위로(&U)"), "chevron-up");
    QAction *down = add(RowAction::MoveDown, QStringLiteral("아래로(&D)"), "chevron-down");
    QAction *reveal = add(RowAction::Reveal, revealInFileManagerText() + QStringLiteral("(&F)"));
    menu.addSeparator();
    QAction *remove = add(RowAction::Remove, QStringLiteral("선택 제거(&R)"), "trash");
    add(RowAction::RemoveCompleted, QStringLiteral("완료된 파일 목록에서 제거(&O)"));
    add(RowAction::RemoveAll, QStringLiteral("모두 제거(&X)"));
    for (QAction *a : {perFile, subtitle, up, down, reveal, remove})
        a->setEnabled(state.hasSelection);
    // exec blocks until the menu closes and returns null when it is dismissed. Null is not a key
    // of the hash, so the result is then None.
    return actions.value(menu.exec(globalPos), RowAction::None);
}

} // namespace tovana
