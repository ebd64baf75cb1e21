/*
 * Asks the user what to do with output files that are already there and turns the pressed button
 * into an `ExistingOutputs` value, or into none when the question is cancelled.
 */
#include "gui/batch/existingoutputs.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace tovana {

QString existingOutputsText(const QStringList &paths)
{
    // Seven paths give a heading with the number 7, five file names and a last line counting the
    // other 2; with five or fewer there is no last line.
    QStringList lines{QStringLiteral("이미 있는 출력 파일이 %1개 있습니다:").arg(paths.size())};
    for (qsizetype i = 0; i < paths.size() && i < existingOutputsShown; ++i)
        lines << QFileInfo(paths.at(i)).fileName();
    if (paths.size() > existingOutputsShown)
        lines << QStringLiteral("외 %1개").arg(paths.size() - existingOutputsShown);
    return lines.join(QLatin1Char('\n'));
}

std::optional<ExistingOutputs> askExistingOutputs(QWidget *parent, const QStringList &paths)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tovana"), existingOutputsText(paths),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("이 파일들을 어떻게 할까요?"));
    QStringList native;
    for (const QString &path : paths)
        native << QDir::toNativeSeparators(path);
    box.setDetailedText(native.join(QLatin1Char('\n')));
    QPushButton *overwrite =
        box.addButton(QStringLiteral("덮어쓰기"), QMessageBox::DestructiveRole);
    QPushButton *skip = box.addButton(QStringLiteral("건너뛰기"), QMessageBox::AcceptRole);
    QPushButton *rename =
        box.addButton(QStringLiteral("모두 유지 (이름 바꾸기)"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Keeping every file is what loses nothing.
    box.setDefaultButton(rename);
    box.setEscapeButton(cancel);
    box.exec();
    // Two buttons share the accept role, so the pressed button itself tells the answer, not its
    // role. The buttons belong to `box` and are compared while it still exists.
    if (box.clickedButton() == overwrite)
        return ExistingOutputs::Overwrite;
    if (box.clickedButton() == skip)
        return ExistingOutputs::Skip;
    if (box.clickedButton() == rename)
        return ExistingOutputs::Rename;
    return std::nullopt;
}

} // namespace tovana
