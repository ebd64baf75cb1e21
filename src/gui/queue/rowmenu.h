#pragma once

#include <QPoint>

class QWidget;

namespace tovana {

enum class RowAction {
    None,
    AddFiles,
    PerFileSettings,
    ClearOwnSettings,
    ChooseSubtitle,
    ShowLog,
    EncodeAgain,
    ShowActivity,
    MoveUp,
    MoveDown,
    Reveal,
    Remove,
    RemoveCompleted,
    RemoveAll
};

struct RowMenuState {
    bool hasSelection = false;
    bool offerLog = false;         // the row under the cursor failed or was cancelled
    bool logOfCancel = false;      // it was cancelled: its log, not a failure's cause
    bool offerEncodeAgain = false; // a selected row is done or skipped
    bool offerActivity = false;    // the row under the cursor has run: its "작업 기록"
    bool hasOwnSettings = false;   // a selected row converts with settings of its own
};

// The queue's context menu, shown modally at `globalPos`; returns the chosen entry.
RowAction runRowMenu(QWidget *parent, const QPoint &globalPos, const RowMenuState &state);

} // namespace tovana
