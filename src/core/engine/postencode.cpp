/*
 * A check failure's text fails the file and becomes its reason; empty text commits it.
 */
#include "core/engine/postencode.h"

namespace tovana {

PostEncodeDecision postEncodeDecision(const QString &checkFailure, const PostEncodeOptions &)
{
    if (!checkFailure.isEmpty())
        return {PostEncodeAction::Fail, checkFailure};
    return {PostEncodeAction::Commit, {}};
}

} // namespace tovana
