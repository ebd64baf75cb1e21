#include "app/mainwindow.h"
#include "settings/builtinpresets.h"
#include "settings/panelrules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tovana {

namespace {

QWidget *addPage(QTabWidget *tabs, const QString &title)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    scroll->setWidget(page);
    tabs->addTab(scroll, title);
    return page;
}

QFormLayout *formOn(QWidget *page, int top, int verticalSpacing)
{
    auto *form = new QFormLayout(page);
    form->setContentsMargins(26, top, 26, top);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(verticalSpacing);
    return form;
}

// A row field holding several widgets side by side.
QHBoxLayout *rowOf(QWidget **field)
{
    *field = new QWidget;
    auto *row = new QHBoxLayout(*field);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

QComboBox *combo(const char *name, const QStringList &items, int current = 0)
{
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setCurrentIndex(current);
    return c;
}

QLineEdit *lineEdit(const char *name, const QString &placeholder, const QString &text = {})
{
    auto *e = new QLineEdit(text);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(placeholder);
    return e;
}

template <typename Button> Button *named(const char *name, const QString &text, bool checked)
{
    auto *b = new Button(text);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

QLineEdit *hiddenValue(QWidget *page, const char *name, const QString &text)
{
    auto *e = new QLineEdit(text, page);
    e->setObjectName(QLatin1String(name));
    e->hide();
    return e;
}

} // namespace

QTabWidget *MainWindow::buildSettingsPanel()
{
    auto *tabs = new QTabWidget(this);
    tabs->setFixedHeight(330);

    // 빠른 설정
    {
        QWidget *page = addPage(tabs, QStringLiteral("빠른 설정"));
        QFormLayout *form = formOn(page, 22, 14);
        QWidget *presetRow = nullptr;
        QHBoxLayout *row = rowOf(&presetRow);
        userPresetCombo = new QComboBox;
        userPresetCombo->setMinimumWidth(170);
        auto *load = new QPushButton(QStringLiteral("불러오기"));
        auto *save = new QPushButton(QStringLiteral("저장..."));
        auto *remove = new QPushButton(QStringLiteral("삭제"));
        row->addWidget(userPresetCombo, 1);
        row->addWidget(load);
        row->addWidget(save);
        row->addWidget(remove);
        form->addRow(QStringLiteral("내 프리셋"), presetRow);
        connect(load, &QPushButton::clicked, this, &MainWindow::loadUserPreset);
        connect(save, &QPushButton::clicked, this, &MainWindow::saveUserPreset);
        connect(remove, &QPushButton::clicked, this, &MainWindow::deleteUserPreset);

        QComboBox *preset =
            combo("preset",
                  {"MP4 · H.264 고화질", "MP4 · H.264 일반(권장)", "MP4 · H.265 고효율",
                   "WebM · VP9", "GIF 만들기", "오디오만 추출 (MP3)", "사용자 지정"},
                  1);
        form->addRow(QStringLiteral("프리셋"), preset);
        // Only the user's own choice fills the other controls: a snapshot that sets the index
        // brings its own values for them.
        connect(preset, &QComboBox::activated, this,
                [this](int index) { applySettings(builtInPresetSettings(index)); });
        containerCombo = combo("container", {"MP4", "MKV", "WebM", "MOV", "GIF"});
        form->addRow(QStringLiteral("컨테이너"), containerCombo);
        form->addRow(QStringLiteral("동시 인코딩"),
                     combo("concurrent", {"1개씩 (순차)", "2개 동시", "3개 동시", "4개 동시"}));
        auto *hint = new QLabel(QStringLiteral("프리셋을 고르면 아래 비디오·오디오 설정이 자동으로 "
                                               "채워집니다. 세부 조정은 각 탭에서 하세요."));
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color:#8a7a4a;font-size:12px;"));
        form->addRow(QString(), hint);
    }

    // 비디오
    QComboBox *resolution = nullptr;
    QComboBox *fps = nullptr;
    QSlider *crf = nullptr;
    QLineEdit *resW = nullptr;
    QLineEdit *resH = nullptr;
    QLabel *times = nullptr;
    QLineEdit *fpsEdit = nullptr;
    QLabel *fpsUnit = nullptr;
    QCheckBox *cfr = nullptr;
    {
        QWidget *page = addPage(tabs, QStringLiteral("비디오"));
        QFormLayout *form = formOn(page, 22, 13);
        form->addRow(QStringLiteral("코덱"),
                     combo("vcodec", {"H.264", "H.265", "VP9", "AV1", "복사 (재인코딩 없음)"}));
        QComboBox *encoder = combo("encoder", {"소프트웨어 (OpenH264·SVT)", "NVIDIA NVENC (GPU)",
                                               "Intel QuickSync (QSV)", "AMD AMF (VCE)"});
        encoder->setToolTip(QStringLiteral(
            "하드웨어 가속 인코더. 설치 환경에서 지원되는 것만 자동으로 활성화됩니다."));
        form->addRow(QStringLiteral("인코더(가속)"), encoder);

        QWidget *sizeRow = nullptr;
        QHBoxLayout *size = rowOf(&sizeRow);
        resolution = combo("resolution", {"원본 유지", "3840 x 2160", "2560 x 1440", "1920 x 1080",
                                          "1280 x 720", "854 x 480", "사용자 지정"});
        resW = lineEdit("resW", QStringLiteral("너비"));
        resH = lineEdit("resH", QStringLiteral("높이"));
        for (QLineEdit *e : {resW, resH}) {
            e->setMaximumWidth(84);
            e->setValidator(new QIntValidator(1, 16384, e));
        }
        times = new QLabel(QStringLiteral("×"));
        size->addWidget(resolution, 1);
        size->addWidget(resW);
        size->addWidget(times);
        size->addWidget(resH);
        form->addRow(QStringLiteral("해상도"), sizeRow);

        QWidget *rateRow = nullptr;
        QHBoxLayout *rate = rowOf(&rateRow);
        fps = combo("fps", {"원본 유지", "60", "50", "30", "25", "24", "사용자 지정"});
        fpsEdit = lineEdit("fpsEdit", QStringLiteral("fps"));
        fpsEdit->setMaximumWidth(84);
        // ffmpeg wants a decimal point whatever the user's locale writes.
        auto *fpsValidator = new QDoubleValidator(1.0, 240.0, 3, fpsEdit);
        fpsValidator->setLocale(QLocale::c());
        fpsEdit->setValidator(fpsValidator);
        fpsUnit = new QLabel(QStringLiteral("fps"));
        cfr = named<QCheckBox>("cfr", QStringLiteral("CFR 고정"), false);
        cfr->setToolTip(QStringLiteral("가변 프레임레이트(VFR)를 지정한 fps로 고르게 고정합니다."));
        rate->addWidget(fps, 1);
        rate->addWidget(fpsEdit);
        rate->addWidget(fpsUnit);
        rate->addWidget(cfr);
        form->addRow(QStringLiteral("프레임레이트"), rateRow);

        form->addRow(QStringLiteral("스레드"),
                     combo("threads", {"자동 (모든 코어)", "1", "2", "4", "6", "8", "12", "16"}));
        form->addRow(QStringLiteral("리사이즈 필터"),
                     combo("resizeFilter", {"자동", "Bicubic", "Bilinear", "Lanczos", "Spline",
                                            "Area (축소 최적)", "Neighbor (픽셀 유지)"}));
        form->addRow(
            QStringLiteral("화면비 처리"),
            combo("aspectMode", {"그대로 (늘려 채움)", "레터박스 (검은 여백)", "잘라내기 (크롭)"}));
        form->addRow(QStringLiteral("키프레임 간격"),
                     lineEdit("keyint", QStringLiteral("자동 (예: 250 프레임 또는 2s)")));

        QWidget *extraRow = nullptr;
        QHBoxLayout *extra = rowOf(&extraRow);
        extra->addWidget(named<QCheckBox>("tonemap", QStringLiteral("HDR→SDR 톤매핑"), false));
        extra->addWidget(named<QCheckBox>("opencl", QStringLiteral("OpenCL 가속"), false));
        extra->addStretch();
        form->addRow(QStringLiteral("추가 옵션"), extraRow);

        QWidget *qualityRow = nullptr;
        QHBoxLayout *quality = rowOf(&qualityRow);
        crf = new QSlider(Qt::Horizontal);
        crf->setObjectName(QStringLiteral("crf"));
        crf->setRange(0, 51);
        crf->setValue(23);
        crfValueLabel = new QLabel(crfLabelText(23));
        quality->addWidget(crf, 1);
        quality->addWidget(crfValueLabel);
        form->addRow(
            named<QRadioButton>("modeQuality", QStringLiteral("화질 기준 (CRF · 퀀타이저)"), true),
            qualityRow);

        QLineEdit *vbitrate = lineEdit("vbitrate", QStringLiteral("kbps"), QStringLiteral("8000"));
        vbitrate->setMaximumWidth(140);
        form->addRow(named<QRadioButton>("modeBitrate", QStringLiteral("비트레이트 지정"), false),
                     vbitrate);
    }

    // 오디오
    {
        QWidget *page = addPage(tabs, QStringLiteral("오디오"));
        QFormLayout *form = formOn(page, 22, 14);
        acodecCombo = combo("acodec",
                            {"자동 (컨테이너 기본)", "AAC", "Opus", "MP3", "MP2", "AC3", "FLAC",
                             "ALAC", "WMA", "Vorbis", "복사 (재인코딩 없음)", "없음 (무음)"},
                            1);
        form->addRow(QStringLiteral("코덱"), acodecCombo);
        form->addRow(QStringLiteral("비트레이트 방식"),
                     combo("arateMode", {"CBR (고정)", "ABR (평균)", "VBR (가변 품질)"}, 1));
        form->addRow(QStringLiteral("비트레이트"),
                     combo("abitrate",
                           {"자동", "64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps",
                            "256 kbps", "320 kbps", "384 kbps", "448 kbps", "512 kbps"},
                           5));
        form->addRow(QStringLiteral("채널"),
                     combo("achannels", {"원본 유지", "모노", "스테레오", "5.1 채널"}));
        form->addRow(QStringLiteral("샘플레이트"),
                     combo("asamplerate", {"원본 유지", "48000 Hz", "44100 Hz", "32000 Hz",
                                           "22050 Hz", "16000 Hz"}));
    }

    // 자르기·추출
    {
        QWidget *page = addPage(tabs, QStringLiteral("자르기·추출"));
        QFormLayout *form = formOn(page, 22, 13);
        auto *trimGroup = new QButtonGroup(page);
        auto *extractGroup = new QButtonGroup(page);

        auto *trimWhole = named<QRadioButton>("trimWhole", QStringLiteral("전체 변환"), true);
        auto *trimSeg = named<QRadioButton>("trimSeg", QStringLiteral("지정 구간만"), false);
        trimGroup->addButton(trimWhole);
        trimGroup->addButton(trimSeg);
        form->addRow(trimWhole);
        QWidget *segmentRow = nullptr;
        QHBoxLayout *segment = rowOf(&segmentRow);
        QLineEdit *start = lineEdit("trimStart", QStringLiteral("시작 00:00:00"));
        start->setMaximumWidth(130);
        QLineEdit *end = lineEdit("trimEnd", QStringLiteral("끝 (비우면 끝까지)"));
        end->setMaximumWidth(150);
        segment->addWidget(start);
        segment->addWidget(new QLabel(QStringLiteral("~")));
        segment->addWidget(end);
        segment->addStretch();
        form->addRow(trimSeg, segmentRow);

        auto *heading = new QLabel(QStringLiteral("추출 / 분리"));
        heading->setStyleSheet(QStringLiteral("color:#8a6400;font-weight:800;margin-top:8px;"));
        form->addRow(heading);
        for (auto *b :
             {named<QRadioButton>("exAV", QStringLiteral("영상 + 오디오 (일반 변환)"), true),
              named<QRadioButton>("exVideoOnly", QStringLiteral("영상만 (오디오 제거)"), false),
              named<QRadioButton>("exAudioOnly", QStringLiteral("오디오만 추출 (mp3 · aac)"),
                                  false)}) {
            extractGroup->addButton(b);
            form->addRow(b);
        }
    }

    // 자막
    {
        QWidget *page = addPage(tabs, QStringLiteral("자막"));
        QFormLayout *form = formOn(page, 18, 11);
        auto *embedded = new QComboBox;
        embedded->setObjectName(QStringLiteral("subEmbed"));
        embedded->addItem(QIcon(), QStringLiteral("사용 안 함"));
        embedded->addItem(QIcon(), QStringLiteral("내장 자막 — 파일 추가 후 언어 선택"));
        form->addRow(QStringLiteral("내장 자막"), embedded);
        form->addRow(named<QCheckBox>("subBurn",
                                      QStringLiteral("외부 자막을 영상에 입히기 (하드섭)"), true));

        QWidget *fileRow = nullptr;
        QHBoxLayout *file = rowOf(&fileRow);
        file->addWidget(
            lineEdit("subPath", QStringLiteral("자막 파일 (.srt · .ass · .smi · .vtt)")), 1);
        auto *browse = new QPushButton(QStringLiteral("찾아보기"));
        file->addWidget(browse);
        form->addRow(QStringLiteral("자막 파일"), fileRow);
        connect(browse, &QPushButton::clicked, this, &MainWindow::browseSubtitleFile);

        form->addRow(QStringLiteral("글꼴"),
                     combo("subFont", {"맑은 고딕", "나눔고딕", "본고딕", "Noto Sans"}));

        QWidget *styleRow = nullptr;
        QHBoxLayout *style = rowOf(&styleRow);
        QComboBox *size = combo("subSize", {"20", "24", "28", "32", "40"});
        size->setCurrentText(QStringLiteral("28"));
        auto *colour = new QPushButton(QStringLiteral("흰색"));
        colour->setStyleSheet(QStringLiteral("background:#fff;color:#222;border:1px solid #ccc;"
                                             "border-radius:6px;padding:4px 12px;"));
        style->addWidget(new QLabel(QStringLiteral("크기")));
        style->addWidget(size);
        style->addWidget(new QLabel(QStringLiteral("색상")));
        style->addWidget(colour);
        style->addWidget(named<QCheckBox>("subOutline", QStringLiteral("검은 외곽선"), true));
        style->addStretch();
        form->addRow(QStringLiteral("스타일"), styleRow);

        // Placement values: set by the position dialog, carried by snapshots, never shown.
        hiddenValue(page, "subAlign", QStringLiteral("2"));
        hiddenValue(page, "subMarginV", QStringLiteral("36"));
        hiddenValue(page, "subMarginL", QStringLiteral("0"));
        hiddenValue(page, "subMarginR", QStringLiteral("0"));

        QWidget *placeRow = nullptr;
        QHBoxLayout *place = rowOf(&placeRow);
        subPosSummaryLabel = new QLabel;
        auto *placeButton = new QPushButton(QStringLiteral("위치 설정..."));
        placeButton->setCursor(Qt::PointingHandCursor);
        place->addWidget(subPosSummaryLabel, 1);
        place->addWidget(placeButton);
        form->addRow(QStringLiteral("자막 위치"), placeRow);
        connect(placeButton, &QPushButton::clicked, this, &MainWindow::openSubPosDialog);
    }

    // 필터
    {
        QWidget *page = addPage(tabs, QStringLiteral("필터"));
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(26, 22, 26, 22);
        column->setSpacing(10);
        column->addWidget(named<QCheckBox>("fltCrop", QStringLiteral("자르기 (크롭)"), false));
        column->addWidget(
            named<QCheckBox>("fltResize", QStringLiteral("리사이즈 (위 해상도 적용)"), false));
        column->addWidget(
            named<QCheckBox>("fltRotate", QStringLiteral("90도 회전 / 뒤집기"), false));
        column->addWidget(
            named<QCheckBox>("fltDeinterlace", QStringLiteral("디인터레이스"), false));
        column->addWidget(
            named<QCheckBox>("fltColor", QStringLiteral("밝기·대비·채도 보정"), false));
        column->addStretch();
        auto *note = new QLabel(QStringLiteral("* 필터는 다음 업데이트에서 연동됩니다."));
        note->setStyleSheet(QStringLiteral("color:#a89970;font-size:12px;"));
        column->addWidget(note);
    }

    const auto showCustomSize = [resW, times, resH](const QString &text) {
        const bool custom = isCustomChoice(text);
        for (QWidget *w : std::initializer_list<QWidget *>{resW, times, resH})
            w->setVisible(custom);
    };
    const auto showCustomRate = [fpsEdit, fpsUnit, cfr](const QString &text) {
        fpsEdit->setVisible(isCustomChoice(text));
        fpsUnit->setVisible(isCustomChoice(text));
        cfr->setVisible(showsCfrBox(text));
    };
    connect(resolution, &QComboBox::currentTextChanged, this, showCustomSize);
    connect(fps, &QComboBox::currentTextChanged, this, showCustomRate);
    connect(crf, &QSlider::valueChanged, this,
            [this](int value) { crfValueLabel->setText(crfLabelText(value)); });
    showCustomSize(resolution->currentText());
    showCustomRate(fps->currentText());
    updateSubPosSummary(2, 36);

    settingsRoot = tabs;
    return tabs;
}

void MainWindow::updateSubPosSummary(int alignment, int marginV)
{
    if (subPosSummaryLabel)
        subPosSummaryLabel->setText(subPosSummaryText(alignment, marginV));
}

void MainWindow::browseSubtitleFile()
{
    auto *subPath =
        settingsRoot ? settingsRoot->findChild<QLineEdit *>(QStringLiteral("subPath")) : nullptr;
    if (!subPath)
        return;
    const QString current = subPath->text().trimmed();
    const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("자막 파일 선택"), start,
        QStringLiteral("자막 파일 (*.srt *.ass *.ssa *.smi *.vtt *.sub);;모든 파일 (*)"));
    if (!chosen.isEmpty())
        subPath->setText(chosen);
}

namespace {

template <typename T, typename Read>
void captureKind(const QWidget *root, QVariantMap *snapshot, Read read)
{
    for (const T *w : root->findChildren<T *>()) {
        if (!w->objectName().isEmpty())
            snapshot->insert(w->objectName(), read(w));
    }
}

template <typename T, typename Write>
void applyKind(QWidget *root, const QVariantMap &snapshot, Write write)
{
    for (T *w : root->findChildren<T *>()) {
        const auto it = snapshot.constFind(w->objectName());
        if (!w->objectName().isEmpty() && it != snapshot.constEnd())
            write(w, it.value());
    }
}

} // namespace

QVariantMap MainWindow::captureSettings() const
{
    QVariantMap snapshot;
    if (!settingsRoot)
        return snapshot;
    captureKind<QComboBox>(settingsRoot, &snapshot,
                           [](const QComboBox *c) { return QVariant(c->currentIndex()); });
    captureKind<QLineEdit>(settingsRoot, &snapshot,
                           [](const QLineEdit *e) { return QVariant(e->text()); });
    captureKind<QCheckBox>(settingsRoot, &snapshot,
                           [](const QCheckBox *c) { return QVariant(c->isChecked()); });
    captureKind<QRadioButton>(settingsRoot, &snapshot,
                              [](const QRadioButton *r) { return QVariant(r->isChecked()); });
    captureKind<QSlider>(settingsRoot, &snapshot,
                         [](const QSlider *s) { return QVariant(s->value()); });
    return snapshot;
}

void MainWindow::applySettings(const QVariantMap &snapshot)
{
    if (!settingsRoot)
        return;
    applyKind<QComboBox>(settingsRoot, snapshot,
                         [](QComboBox *c, const QVariant &v) { c->setCurrentIndex(v.toInt()); });
    applyKind<QLineEdit>(settingsRoot, snapshot,
                         [](QLineEdit *e, const QVariant &v) { e->setText(v.toString()); });
    applyKind<QCheckBox>(settingsRoot, snapshot,
                         [](QCheckBox *c, const QVariant &v) { c->setChecked(v.toBool()); });
    applyKind<QRadioButton>(settingsRoot, snapshot,
                            [](QRadioButton *r, const QVariant &v) { r->setChecked(v.toBool()); });
    applyKind<QSlider>(settingsRoot, snapshot,
                       [](QSlider *s, const QVariant &v) { s->setValue(v.toInt()); });

    // The summary is not tied to the placement values, so bring it in line with what landed.
    const auto text = [this](const char *name) {
        const auto *e = settingsRoot->findChild<QLineEdit *>(QLatin1String(name));
        return e ? e->text() : QString();
    };
    if (subPosSummaryLabel)
        subPosSummaryLabel->setText(subPosSummaryFromTexts(text("subAlign"), text("subMarginV")));
}

} // namespace tovana
