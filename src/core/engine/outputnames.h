#pragma once

#include "core/common/fileidentity.h"
#include "core/engine/folderlisting.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Where the outputs of a batch go and what they are called.
namespace tovana {

// `dir`/<complete base name of input>.`extension`, the name before any collision is looked at.
// Every output name fits the folder's name limit: a long base name is cut (see fittedFileName).
QString plainOutputPath(const QString &input, const QString &dir, const QString &extension);

// Hands out the output paths of one batch in row order. An output that would be its own input
// gets "_enc"; one that would overwrite another input of the batch, or the output of a different
// input, gets the next free number (a_2.mp4, a_3.mp4, ...). A file queued twice is one input and
// gets the same name both times. Names cut to the folder's limit stay apart the same way. Each
// name costs about the same however many files share its base name: the numbering goes on from
// where the last file with that name stopped. The disk is read once per folder (see
// FolderListing), not once per name.
class OutputNamer {
public:
    explicit OutputNamer(const QStringList &inputs);

    // `baseDir` is the folder ffmpeg runs in, where a relative `dir` resolves. Asked in the order
    // the inputs were given, an input costs no look-up of its own.
    QString take(const QString &input, const QString &dir, const QString &extension,
                 const QString &baseDir = {});

    // From now on a name that exists on disk also counts as taken, unless this batch already gave
    // it to the same input.
    void avoidExistingFiles() { avoidExisting = true; }

    // Whether a file is at `output` (as its folder was listed when first asked about).
    bool onDisk(const QString &output) { return listing.exists(output); }

    // Whether `input` is one of several inputs that name the same file (the same path twice, or
    // a link and what it names): only those share an output.
    bool sharesItsFile(const QString &input) const { return sharedInputs.contains(input); }

private:
    // An output folder as asked (with the folder it is relative to), worked out once.
    struct Folder {
        QString resolved;            // from the base folder
        bool resolvedIsDir = false;  // already as asked
        QString identityPrefix;      // the identity of a name in it that is no link, less the name
        bool identityIsPath = false; // the prefix is the folder as asked and a slash
        int limit = 0;               // longest name
    };
    // One name tried: as returned, as on disk, and what it names.
    struct Candidate {
        QString name;
        QString output;
        QString full;
        QString id;
        void place(const Folder &where, const QString &dir, QString fileName, OutputNamer &namer);
    };
    const Folder &folder(const QString &dir, const QString &baseDir);
    QString listedIdentity(const QString &path);
    // `*known`: the input is one of those given.
    QString inputIdentity(const QString &input, bool *known);
    // Whether the candidate is free for `inputId`; a free one is taken for it.
    bool claim(const Candidate &candidate, const QString &inputId);

    bool avoidExisting = false;
    FolderIdentities folders;
    FolderListing listing;
    QStringList inputs;                   // as given
    QList<QString> inputIds;              // their identities, in the same order
    qsizetype nextInput = 0;              // where the next input is expected in `inputs`
    QHash<QString, QString> idOfInput;    // by path, made only when asked out of order
    QSet<QString> sharedInputs;           // paths of inputs that name the same file as another
    QSet<QString> sharedIds;              // and their identities
    QHash<QString, Folder> outputFolders; // by folder and base folder
    // Identity -> the identity of the input it was given to; null for an input's own file.
    QHash<QString, QString> owners;
    QHash<QString, QString> givenToShared; // shared input identity + unnumbered output -> output
    QHash<QString, int> nextNumber;        // unnumbered output identity -> first number to try
};

} // namespace tovana
