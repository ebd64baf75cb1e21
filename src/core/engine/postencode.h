#pragma once

#include <QString>

// What happens to a file ffmpeg finished writing, decided from the check of the output and the
// batch's options: it takes its name, or it goes and its file fails with the reason.
namespace tovana {

enum class PostEncodeAction { Commit, Fail };

struct PostEncodeDecision {
    PostEncodeAction action = PostEncodeAction::Commit;
    QString reason; // the log's last line when it does not take its name
};

struct PostEncodeOptions {};

// `checkFailure` is the output check's line (empty: the output is what was asked).
PostEncodeDecision postEncodeDecision(const QString &checkFailure,
                                      const PostEncodeOptions &options = {});

} // namespace tovana
