/*
 * Chooses the wording at compile time: a build holds one of the two sets, so a function added to
 * one branch needs its counterpart in the other.
 */
#include "gui/app/platformtexts.h"

namespace tovana {

#ifdef Q_OS_WIN

QString revealInFileManagerText()
{
    return QStringLiteral("탐색기에서 위치 열기");
}

QString missingFfmpegText()
{
    return QStringLiteral("ffmpeg를 찾을 수 없습니다.\n프로그램 폴더에 ffmpeg.exe가 있어야 합니다 "
                          "(배포본에 포함).");
}

#else

QString revealInFileManagerText()
{
    return QStringLiteral("파일 관리자에서 위치 열기");
}

QString missingFfmpegText()
{
    return QStringLiteral(
        "ffmpeg를 찾을 수 없습니다.\n배포판의 ffmpeg 패키지를 설치하세요 (예: sudo "
        "apt install ffmpeg).\nffmpeg와 ffprobe는 실행 경로(PATH)나 프로그램 "
        "폴더에 있어야 합니다.");
}

#endif

} // namespace tovana
