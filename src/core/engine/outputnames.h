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

    // `baseDir` is the folder ffmpeg runs in, where a relative `dir` resolves.
    QString take(const QString &input, const QString &dir, const QString &extension,
                 const QString &baseDir = {});

    // From now on a name that exists on disk also counts as taken, unless this batch already gave
    // it to the same input.
    void avoidExistingFiles() { avoidExisting = true; }

    // Whether a file is at `output` (as its folder was listed when first asked about).
    bool onDisk(const QString &output) { return listing.exists(output); }

private:
    bool isTaken(const QString &output, const QString &baseDir, const QString &outputId,
                 const QString &inputId);
    QString identity(const QString &path, const QString &baseDir = {});

    int nameLimit(const QString &dir);

    bool avoidExisting = false;
    QHash<QString, int> nameLimits; // by folder, asked once
    FolderIdentities folders;
    FolderListing listing;
    QSet<QString> inputIds;
    QHash<QString, QString> identityOfInput; // the identities worked out once, by input path
    QHash<QString, QString> ownerOfOutput;   // output identity -> identity of its input
    QHash<QString, QString> givenToInput;    // input identity + unnumbered output -> its output
    QHash<QString, int> nextNumber;          // unnumbered output identity -> first number to try
};

} // namespace tovana
