#pragma once

#include "core/engine/batchplan.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tovana {

// Names shown in the question; the rest are counted (all are in its details).
inline constexpr int existingOutputsShown = 5;

// "이미 있는 출력 파일이 …개 있습니다:" with the first names and how many more.
QString existingOutputsText(const QStringList &paths);

// Asks what happens to outputs that already exist (overwrite, skip those files, or keep them and
// take numbered names); nothing when the user cancels the batch.
std::optional<ExistingOutputs> askExistingOutputs(QWidget *parent, const QStringList &paths);

} // namespace tovana
