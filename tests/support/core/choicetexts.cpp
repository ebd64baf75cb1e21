/*
 * Holds the expected wording of the choice lists as one literal table, built afresh on each call,
 * so a test can compare what the program shows with it. Each entry pairs a key with its labels in
 * display order, and the position of a label carries the meaning. A single label depends on the
 * platform and is settled at compile time.
 */
#include "support/core/choicetexts.h"

namespace tovana::test {

QList<ChoiceTexts> expectedChoiceTexts()
{
    // The software item names the encoders it stands for on this platform.
#ifdef Q_OS_WIN
    const QString softwareEncoderLabel = QStringLiteral("소프트웨어 (OpenH264·SVT)");
#else
    // Only the wording differs by platform: the encoder list has four items either way, so the
    // NVIDIA item stays at index 1.
    const QString softwareEncoderLabel = QStringLiteral("소프트웨어 (x264·x265)");
#endif
    // Inserting an item shifts the ones behind it: in "fps", "30" is at index 3, and a new item
    // before it would move it to 4. QString decodes these narrow literals as UTF-8, so the Korean
    // labels need a UTF-8 source and execution character set.
    return {
        {"preset", QStringList{"MP4 · H.264 고화질", "MP4 · H.264 일반(권장)", "MP4 · H.265 고효율",
                               "WebM · VP9", "GIF 만들기", "오디오만 추출 (MP3)", "사용자 지정"}},
        {"container", QStringList{"MP4", "MKV", "WebM", "MOV", "GIF"}},
        {"concurrent", QStringList{"자동", "1개씩 (순차)", "2개 동시", "3개 동시", "4개 동시"}},
        {"vcodec", QStringList{"H.264", "H.265", "VP9", "AV1", "복사 (재인코딩 없음)"}},
        {"encoder", QStringList{softwareEncoderLabel, "NVIDIA NVENC (GPU)", "Intel QuickSync (QSV)",
                                "AMD AMF (VCE)"}},
        {"resolution", QStringList{"원본 유지", "3840 x 2160", "2560 x 1440", "1920 x 1080",
                                   "1280 x 720", "854 x 480", "사용자 지정"}},
        {"fps", QStringList{"원본 유지", "60", "50", "30", "25", "24", "사용자 지정"}},
        {"threads", QStringList{"자동 (모든 코어)", "1", "2", "4", "6", "8", "12", "16"}},
        {"resizeFilter", QStringList{"자동", "Bicubic", "Bilinear", "Lanczos", "Spline",
                                     "Area (축소 최적)", "Neighbor (픽셀 유지)"}},
        {"aspectMode",
         QStringList{"그대로 (늘려 채움)", "레터박스 (검은 여백)", "잘라내기 (크롭)"}},
        {"acodec", QStringList{"자동 (컨테이너 기본)", "AAC", "Opus", "MP3", "MP2", "AC3", "FLAC",
                               "ALAC", "WMA", "Vorbis", "복사 (재인코딩 없음)", "없음 (무음)"}},
        {"arateMode", QStringList{"CBR (고정)", "ABR (평균)", "VBR (가변 품질)"}},
        {"abitrate", QStringList{"자동", "64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps",
                                 "256 kbps", "320 kbps", "384 kbps", "448 kbps", "512 kbps"}},
        {"achannels", QStringList{"원본 유지", "모노", "스테레오", "5.1 채널"}},
        {"asamplerate",
         QStringList{"원본 유지", "48000 Hz", "44100 Hz", "32000 Hz", "22050 Hz", "16000 Hz"}},
        {"subEmbed", QStringList{"사용 안 함", "내장 자막 — 파일 추가 후 언어 선택"}},
        {"subFont", QStringList{"맑은 고딕", "나눔고딕", "본고딕", "Noto Sans"}},
        {"subSize", QStringList{"20", "24", "28", "32", "40"}},
        {"rotateMode", QStringList{"90° 시계 방향", "90° 반시계 방향", "180°", "좌우 뒤집기"}},
    };
}

} // namespace tovana::test
