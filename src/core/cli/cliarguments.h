#pragma once

#include "core/engine/batchplan.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The command line of tovana-cli as a plain value, and its help.
namespace tovana {

// Encodes at once with -j: the window offers 1 to 4; a machine with many cores (or a hardware
// encoder) takes more, and beyond 16 each ffmpeg's own threads only fight for the same cores.
inline constexpr int maxCliJobs = 16;
// A day: the longest give-up time of --stall-timeout (its milliseconds fit a timer).
inline constexpr int maxStallTimeout = 86400;

// How long a watched file must stay unchanged before it is converted, in seconds.
inline constexpr double defaultSettleSeconds = 5;
inline constexpr int maxSettleSeconds = 3600;

enum class PrintMode { None, Commands, Table };

struct CliOptions {
    bool help = false;
    bool version = false;
    QStringList inputs;
    QString outputFolder;
    bool sameFolder = false;
    QString preset;
    QString settingsFile;
    QList<std::pair<QString, QString>> sets; // KEY, VALUE in the order given
    std::optional<int> jobs;                 // none: "auto"
    std::optional<int> stallTimeout;         // seconds without progress before a file fails
    ExistingOutputs existing = ExistingOutputs::Rename;
    bool fullDecodeCheck = false; // --verify full: every output decoded before it is kept
    bool json = false;
    PrintMode print = PrintMode::None;
    bool noProbe = false; // print without probing the sources
    // --watch: the inputs are folders, watched until a signal ends the run.
    bool watch = false;
    std::optional<double> settleSeconds; // none: defaultSettleSeconds
    bool newOnly = false;
    QString moveDone;
    // Sources of outputs that passed their check go to the trash (with --watch or --keep-if-smaller).
    bool trashSource = false;
    // Whole libraries
    bool recursive = false;     // folders with their subfolders
    bool keepTree = false;      // outputs in the subfolders their sources came from
    bool skipIfTarget = false;  // leave files already in the chosen formats
    bool keepIfSmaller = false; // keep only outputs smaller than their sources
    QString targetSize;         // "25M"; empty: the settings' own rate
    QString reportFile;         // .csv or .json written at the end
};

struct CliParse {
    CliOptions options;
    QString error; // a usage error; empty when the arguments are fine
};

// The arguments after the program name. "--" ends the options; "--name=value" and "-j4" are
// accepted too. --help and --version need nothing else.
CliParse parseCliArguments(const QStringList &arguments);

// The settings with what the command line's options ask for on top (target size, skip, keep and
// trash options).
ConversionSettings withCliChoices(ConversionSettings settings, const CliOptions &options);

QString cliHelpText();
// What --no-probe leaves out of the printed commands, said when it is used.
QString noProbeNote();
QString cliVersionText();

} // namespace tovana
