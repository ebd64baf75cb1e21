/*
 * Turns the state of the window's controls into ffmpeg arguments. The settings are found by object
 * name below one root widget and gathered into plain values, the queue row adds its own subtitle
 * choice, and buildFfmpegCommand() makes the command from the two. Nothing is cached, so the
 * result reflects the controls at the moment of the call.
 */
#include "app/mainwindow.h"
#include "app/queuerow.h"
#include "settings/ffmpegargs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>

namespace tovana {

namespace {

// Reads settings controls by object name; a missing control reads as neutral.
class PanelReader {
public:
    // Borrows the root, which must outlive the reader; with a null root each lookup finds nothing.
    explicit PanelReader(const QWidget *root) : root(root) {}

    // A missing combo reads as 0, the same as its first item being chosen, while an existing combo
    // with no current item gives -1.
    int index(const char *name) const
    {
        const auto *c = find<QComboBox>(name);
        return c ? c->currentIndex() : 0;
    }
    QString comboText(const char *name) const
    {
        const auto *c = find<QComboBox>(name);
        return c ? c->currentText() : QString();
    }
    QString text(const char *name) const
    {
        const auto *e = find<QLineEdit>(name);
        return e ? e->text() : QString();
    }
    // One name may belong to either kind of button: a check box is looked for first, then a radio
    // button.
    bool checked(const char *name) const
    {
        if (const auto *c = find<QCheckBox>(name))
            return c->isChecked();
        const auto *r = find<QRadioButton>(name);
        return r && r->isChecked();
    }
    // The caller names the fallback, since 0 could be a real slider position.
    int slider(const char *name, int missing) const
    {
        const auto *s = find<QSlider>(name);
        return s ? s->value() : missing;
    }

private:
    // Searches the whole tree below the root and matches both type and name, so a widget of
    // another type under the same name counts as missing.
    template <typename T> T *find(const char *name) const
    {
        return root ? root->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    const QWidget *root;
};

// The strings must match the widgets' object names. A renamed widget breaks no build; its setting
// silently falls back to the neutral value.
PanelValues readPanel(const PanelReader &r)
{
    PanelValues p;
    p.container = r.index("container");
    p.vcodec = r.index("vcodec");
    p.encoder = r.index("encoder");
    p.resolutionIndex = r.index("resolution");
    p.resolutionText = r.comboText("resolution");
    p.resW = r.text("resW");
    p.resH = r.text("resH");
    p.resizeFilter = r.index("resizeFilter");
    p.aspectMode = r.index("aspectMode");
    p.tonemap = r.checked("tonemap");
    p.fpsIndex = r.index("fps");
    p.fpsText = r.comboText("fps");
    p.fpsEdit = r.text("fpsEdit");
    p.cfr = r.checked("cfr");
    p.modeQuality = r.checked("modeQuality");
    // Reads 23 when there is no such slider.
    p.crf = r.slider("crf", 23);
    p.vbitrate = r.text("vbitrate");
    p.keyint = r.text("keyint");
    p.acodec = r.index("acodec");
    p.abitrateIndex = r.index("abitrate");
    p.abitrateText = r.comboText("abitrate");
    p.achannels = r.index("achannels");
    p.asamplerateIndex = r.index("asamplerate");
    p.asamplerateText = r.comboText("asamplerate");
    p.trimSeg = r.checked("trimSeg");
    p.trimStart = r.text("trimStart");
    p.trimEnd = r.text("trimEnd");
    p.exVideoOnly = r.checked("exVideoOnly");
    p.exAudioOnly = r.checked("exAudioOnly");
    p.subBurn = r.checked("subBurn");
    p.subPath = r.text("subPath");
    p.subFont = r.comboText("subFont");
    p.subSize = r.comboText("subSize");
    p.subOutline = r.checked("subOutline");
    p.subAlign = r.text("subAlign");
    p.subMarginV = r.text("subMarginV");
    p.subMarginL = r.text("subMarginL");
    p.subMarginR = r.text("subMarginR");
    return p;
}

// A null table, a row out of range (such as -1) or an empty cell gives a default RowSubtitle, so a
// command can be built without any queue row.
RowSubtitle readRow(const QTableWidget *table, int row)
{
    RowSubtitle s;
    const QTableWidgetItem *item = table ? table->item(row, SubtitleColumn) : nullptr;
    if (!item)
        return s;
    // toInt() returns 0 for a role that was never set, which would look like track 0; the flag
    // keeps the track unset in that case.
    bool isInt = false;
    const int track = item->data(SubtitleStreamRole).toInt(&isInt);
    if (isInt)
        s.track = track;
    s.off = item->data(SubtitleOffRole).toBool();
    s.path = item->data(SubtitlePathRole).toString();
    return s;
}

} // namespace

// The arguments go with the working directory the command was built for, so a caller that runs
// them needs both. Pass null for workDir when only the arguments matter.
QStringList MainWindow::buildArgs(const QString &inputPath, const QString &outputPath, int row,
                                  QString *workDir) const
{
    const FfmpegCommand cmd = buildFfmpegCommand(readPanel(PanelReader(settingsRoot)),
                                                 readRow(queueTable, row), inputPath, outputPath);
    if (workDir)
        *workDir = cmd.workDir;
    return cmd.args;
}

} // namespace tovana
