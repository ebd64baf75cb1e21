// A side-car subtitle of any name a file can have: the subtitles filter of the command line,
// parsed by libavfilter's own graph parser as ffmpeg parses -vf, opens exactly that file (it
// exists in the working directory only under that name), and the name changes nothing else in
// the graph.
#include "check.h"
#include "core/command/ffmpegargs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

using namespace tovana;

namespace {

QTemporaryDir *folder = nullptr;
const char subRip[] = "1\n00:00:00,000 --> 00:00:01,000\nx\n\n";

struct Graph {
    bool parsed = false;
    unsigned filters = 0;
    QString fileName;   // what the subtitles filter was given, unescaped
    QString forceStyle; // its other option, unescaped
};

QString option(AVFilterContext *filter, const char *name)
{
    uint8_t *value = nullptr;
    if (av_opt_get(filter, name, AV_OPT_SEARCH_CHILDREN, &value) < 0 || !value)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    av_free(value);
    return text;
}

Graph parse(const QString &text)
{
    AVFilterGraph *graph = avfilter_graph_alloc();
    AVFilterInOut *inputs = nullptr;
    AVFilterInOut *outputs = nullptr;
    Graph g;
    g.parsed = avfilter_graph_parse2(graph, text.toUtf8().constData(), &inputs, &outputs) >= 0;
    if (g.parsed) {
        g.filters = graph->nb_filters;
        for (unsigned i = 0; i < graph->nb_filters; ++i) {
            if (std::strcmp(graph->filters[i]->filter->name, "subtitles") == 0) {
                g.fileName = option(graph->filters[i], "filename");
                g.forceStyle = option(graph->filters[i], "force_style");
            }
        }
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    avfilter_graph_free(&graph);
    return g;
}

// Where the subtitle files are made, and ffmpeg would run: nothing else is in it.
QString namesFolder()
{
    return folder->path() + QStringLiteral("/names");
}

// QTemporaryDir::filePath refuses names Qt would read as absolute (":x" is a resource path).
QString inFolder(const QString &fileName)
{
    return namesFolder() + QLatin1Char('/') + fileName;
}

// The -vf of a conversion with the default settings that burns `fileName` in.
QString filterGraphFor(const QString &fileName)
{
    RowSubtitle row;
    row.path = inFolder(fileName);
    const FfmpegCommand command = buildFfmpegCommand(
        ConversionSettings(), row, QStringLiteral("/films/a.mkv"), QStringLiteral("/out/a.mp4"));
    FUZZ_CHECK(command.workDir == namesFolder());
    const qsizetype vf = command.args.indexOf(QStringLiteral("-vf"));
    FUZZ_CHECK(vf >= 0 && vf + 1 < command.args.size());
    return command.args.at(vf + 1);
}

// Parses the graph for `fileName` in the working directory ffmpeg would run in, while a subtitle
// file of exactly that name exists there. The fuzzer's own directory (its corpus and findings) is
// the working directory again afterwards.
Graph parseWithFile(const QString &fileName)
{
    QFile file(inFolder(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(subRip);
    file.close();
    const QString graph = filterGraphFor(fileName);
    const QString fuzzerDir = QDir::currentPath();
    FUZZ_CHECK(QDir::setCurrent(namesFolder()));
    const Graph g = parse(graph);
    FUZZ_CHECK(QDir::setCurrent(fuzzerDir));
    file.remove();
    return g;
}

Graph plain;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    av_log_set_level(AV_LOG_QUIET);
    folder = new QTemporaryDir;
    FUZZ_CHECK(folder->isValid() && QDir(folder->path()).mkdir(QStringLiteral("names")));
    // libass builds its font list for every filter opened; with no fonts configured that takes
    // no time, and fonts play no part in which file is opened.
    QFile fonts(folder->filePath(QStringLiteral("fonts.conf")));
    FUZZ_CHECK(fonts.open(QIODevice::WriteOnly));
    fonts.write("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    fonts.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts.fileName()));
    plain = parseWithFile(QStringLiteral("plain.srt"));
    FUZZ_CHECK(plain.parsed && plain.fileName == QLatin1String("plain.srt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Only names a file in a folder can have.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)) ||
        QFile::encodeName(name).size() > 255)
        return 0;
    const Graph g = parseWithFile(name);
    FUZZ_CHECK(g.parsed);
    FUZZ_CHECK(g.fileName == name || g.fileName == QLatin1String("./") + name);
    FUZZ_CHECK(g.filters == plain.filters && g.forceStyle == plain.forceStyle);
    return 0;
}
