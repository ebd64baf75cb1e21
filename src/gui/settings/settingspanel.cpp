#include "gui/settings/settingspanel.h"

#include "core/common/dialogfolders.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/panelrules.h"
#include "gui/subtitles/subposdialog.h"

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
#include <QStandardItemModel>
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

template <typename T, std::size_t N, typename E>
QComboBox *combo(const char *name, const T (&table)[N], E current)
{
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->addItems(choiceLabels(table));
    c->setCurrentIndex(int(current));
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

template <typename E> E itemOf(const QComboBox *c)
{
    return E(c->currentIndex());
}

} // namespace

SettingsPanel::SettingsPanel(QWidget *parent) : QTabWidget(parent)
{
    setMaximumHeight(330);
    buildQuickTab();
    buildVideoTab();
    buildAudioTab();
    buildTrimTab();
    buildSubtitleTab();
    buildFilterTab();
    connectChanges();
    showCustomFields();
    refreshPlacementSummary();
}

QWidget *SettingsPanel::buildQuickTab()
{
    const ConversionSettings d;
    QWidget *page = addPage(this, QStringLiteral("빠른 설정"));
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
    connect(load, &QPushButton::clicked, this, &SettingsPanel::loadUserPreset);
    connect(save, &QPushButton::clicked, this, &SettingsPanel::saveUserPreset);
    connect(remove, &QPushButton::clicked, this, &SettingsPanel::deleteUserPreset);

    preset = combo("preset", presetChoices, d.preset);
    form->addRow(QStringLiteral("프리셋"), preset);
    // Only the user's own pick fills the other controls: settings that hold the item bring
    // their own values for them.
    connect(preset, &QComboBox::activated, this, &SettingsPanel::applyBuiltInPreset);
    container = combo("container", containerChoices, d.container);
    form->addRow(QStringLiteral("컨테이너"), container);
    concurrent = combo("concurrent", concurrencyChoices, d.concurrent);
    form->addRow(QStringLiteral("동시 인코딩"), concurrent);
    auto *hint = new QLabel(QStringLiteral("프리셋을 고르면 아래 비디오·오디오 설정이 자동으로 "
                                           "채워집니다. 세부 조정은 각 탭에서 하세요."));
    hint->setWordWrap(true);
    hint->setProperty("tone", QStringLiteral("muted")); // coloured by the look's sheet
    form->addRow(QString(), hint);
    return page;
}

QWidget *SettingsPanel::buildVideoTab()
{
    const ConversionSettings d;
    QWidget *page = addPage(this, QStringLiteral("비디오"));
    QFormLayout *form = formOn(page, 22, 13);
    vcodec = combo("vcodec", videoCodecChoices, d.vcodec);
    form->addRow(QStringLiteral("코덱"), vcodec);
    encoder = combo("encoder", videoEncoderChoices, d.encoder);
    encoder->setToolTip(
        QStringLiteral("하드웨어 가속 인코더. 설치 환경에서 지원되는 것만 자동으로 활성화됩니다."));
    form->addRow(QStringLiteral("인코더(가속)"), encoder);

    QWidget *sizeRow = nullptr;
    QHBoxLayout *size = rowOf(&sizeRow);
    resolution = combo("resolution", resolutionChoices, d.resolution);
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
    fps = combo("fps", frameRateChoices, d.fps);
    fpsEdit = lineEdit("fpsEdit", QStringLiteral("fps"));
    fpsEdit->setMaximumWidth(84);
    // ffmpeg wants a decimal point whatever the user's locale writes.
    auto *fpsValidator = new QDoubleValidator(1.0, 240.0, 3, fpsEdit);
    fpsValidator->setLocale(QLocale::c());
    fpsEdit->setValidator(fpsValidator);
    fpsUnit = new QLabel(QStringLiteral("fps"));
    cfr = named<QCheckBox>("cfr", QStringLiteral("CFR 고정"), d.cfr);
    cfr->setToolTip(QStringLiteral("가변 프레임레이트(VFR)를 지정한 fps로 고르게 고정합니다."));
    rate->addWidget(fps, 1);
    rate->addWidget(fpsEdit);
    rate->addWidget(fpsUnit);
    rate->addWidget(cfr);
    form->addRow(QStringLiteral("프레임레이트"), rateRow);

    threads = combo("threads", threadsChoices, d.threads);
    form->addRow(QStringLiteral("스레드"), threads);
    resizeFilter = combo("resizeFilter", resizeFilterChoices, d.resizeFilter);
    form->addRow(QStringLiteral("리사이즈 필터"), resizeFilter);
    aspectMode = combo("aspectMode", aspectModeChoices, d.aspectMode);
    form->addRow(QStringLiteral("화면비 처리"), aspectMode);
    keyint = lineEdit("keyint", QStringLiteral("자동 (예: 250 프레임 또는 2s)"));
    form->addRow(QStringLiteral("키프레임 간격"), keyint);

    QWidget *extraRow = nullptr;
    QHBoxLayout *extra = rowOf(&extraRow);
    tonemap = named<QCheckBox>("tonemap", QStringLiteral("HDR→SDR 톤매핑"), d.tonemap);
    opencl = named<QCheckBox>("opencl", QStringLiteral("OpenCL 가속"), d.opencl);
    extra->addWidget(tonemap);
    extra->addWidget(opencl);
    extra->addStretch();
    form->addRow(QStringLiteral("추가 옵션"), extraRow);

    QWidget *qualityRow = nullptr;
    QHBoxLayout *quality = rowOf(&qualityRow);
    crf = new QSlider(Qt::Horizontal);
    crf->setObjectName(QStringLiteral("crf"));
    crf->setRange(crfMinimum, crfMaximum);
    crf->setValue(d.crf);
    crfValue = new QLabel(crfLabelText(d.crf));
    quality->addWidget(crf, 1);
    quality->addWidget(crfValue);
    modeQuality = named<QRadioButton>("modeQuality", QStringLiteral("화질 기준 (CRF · 퀀타이저)"),
                                      d.rateMode == RateMode::Quality);
    form->addRow(modeQuality, qualityRow);

    vbitrate = lineEdit("vbitrate", QStringLiteral("kbps"), d.vbitrate);
    vbitrate->setMaximumWidth(140);
    modeBitrate = named<QRadioButton>("modeBitrate", QStringLiteral("비트레이트 지정"),
                                      d.rateMode == RateMode::Bitrate);
    form->addRow(modeBitrate, vbitrate);
    return page;
}

QWidget *SettingsPanel::buildAudioTab()
{
    const ConversionSettings d;
    QWidget *page = addPage(this, QStringLiteral("오디오"));
    QFormLayout *form = formOn(page, 22, 14);
    acodec = combo("acodec", audioCodecChoices, d.acodec);
    form->addRow(QStringLiteral("코덱"), acodec);
    arateMode = combo("arateMode", audioRateModeChoices, d.arateMode);
    form->addRow(QStringLiteral("비트레이트 방식"), arateMode);
    abitrate = combo("abitrate", audioBitrateChoices, d.abitrate);
    form->addRow(QStringLiteral("비트레이트"), abitrate);
    achannels = combo("achannels", audioChannelsChoices, d.achannels);
    form->addRow(QStringLiteral("채널"), achannels);
    asamplerate = combo("asamplerate", sampleRateChoices, d.asamplerate);
    form->addRow(QStringLiteral("샘플레이트"), asamplerate);
    return page;
}

QWidget *SettingsPanel::buildTrimTab()
{
    const ConversionSettings d;
    QWidget *page = addPage(this, QStringLiteral("자르기·추출"));
    QFormLayout *form = formOn(page, 22, 13);
    auto *trimGroup = new QButtonGroup(page);
    auto *extractGroup = new QButtonGroup(page);

    trimWhole =
        named<QRadioButton>("trimWhole", QStringLiteral("전체 변환"), d.trim == TrimMode::Whole);
    trimSeg = named<QRadioButton>("trimSeg", QStringLiteral("지정 구간만"),
                                  d.trim == TrimMode::Segment);
    trimGroup->addButton(trimWhole);
    trimGroup->addButton(trimSeg);
    form->addRow(trimWhole);
    QWidget *segmentRow = nullptr;
    QHBoxLayout *segment = rowOf(&segmentRow);
    trimStart = lineEdit("trimStart", QStringLiteral("시작 00:00:00"));
    trimStart->setMaximumWidth(130);
    trimEnd = lineEdit("trimEnd", QStringLiteral("끝 (비우면 끝까지)"));
    trimEnd->setMaximumWidth(150);
    segment->addWidget(trimStart);
    segment->addWidget(new QLabel(QStringLiteral("~")));
    segment->addWidget(trimEnd);
    segment->addStretch();
    form->addRow(trimSeg, segmentRow);

    auto *heading = new QLabel(QStringLiteral("추출 / 분리"));
    heading->setProperty("tone", QStringLiteral("heading"));
    form->addRow(heading);
    exAV = named<QRadioButton>("exAV", QStringLiteral("영상 + 오디오 (일반 변환)"),
                               d.extract == ExtractMode::AudioVideo);
    exVideoOnly = named<QRadioButton>("exVideoOnly", QStringLiteral("영상만 (오디오 제거)"),
                                      d.extract == ExtractMode::VideoOnly);
    exAudioOnly = named<QRadioButton>("exAudioOnly", QStringLiteral("오디오만 추출 (mp3 · aac)"),
                                      d.extract == ExtractMode::AudioOnly);
    for (QRadioButton *b : {exAV, exVideoOnly, exAudioOnly}) {
        extractGroup->addButton(b);
        form->addRow(b);
    }
    return page;
}

QWidget *SettingsPanel::buildSubtitleTab()
{
    const ConversionSettings d;
    QWidget *page = addPage(this, QStringLiteral("자막"));
    QFormLayout *form = formOn(page, 18, 11);
    subEmbed = combo("subEmbed", subtitleEmbedChoices, d.subEmbed);
    form->addRow(QStringLiteral("내장 자막"), subEmbed);
    subBurn = named<QCheckBox>("subBurn", QStringLiteral("외부 자막을 영상에 입히기 (하드섭)"),
                               d.subBurn);
    form->addRow(subBurn);

    QWidget *fileRow = nullptr;
    QHBoxLayout *file = rowOf(&fileRow);
    subPath = lineEdit("subPath", QStringLiteral("자막 파일 (.srt · .ass · .smi · .vtt)"));
    file->addWidget(subPath, 1);
    auto *browse = new QPushButton(QStringLiteral("찾아보기"));
    file->addWidget(browse);
    form->addRow(QStringLiteral("자막 파일"), fileRow);
    connect(browse, &QPushButton::clicked, this, &SettingsPanel::browseSubtitleFile);

    subFont = combo("subFont", subtitleFontChoices, d.subFont);
    form->addRow(QStringLiteral("글꼴"), subFont);

    QWidget *styleRow = nullptr;
    QHBoxLayout *style = rowOf(&styleRow);
    subSize = combo("subSize", subtitleSizeChoices, d.subSize);
    auto *colour = new QPushButton(QStringLiteral("흰색"));
    colour->setStyleSheet(QStringLiteral("background:#fff;color:#222;border:1px solid #ccc;"
                                         "border-radius:6px;padding:4px 12px;"));
    subOutline = named<QCheckBox>("subOutline", QStringLiteral("검은 외곽선"), d.subOutline);
    style->addWidget(new QLabel(QStringLiteral("크기")));
    style->addWidget(subSize);
    style->addWidget(new QLabel(QStringLiteral("색상")));
    style->addWidget(colour);
    style->addWidget(subOutline);
    style->addStretch();
    form->addRow(QStringLiteral("스타일"), styleRow);

    QWidget *placeRow = nullptr;
    QHBoxLayout *place = rowOf(&placeRow);
    placementSummary = new QLabel;
    placementSummary->setObjectName(QStringLiteral("placementSummary"));
    auto *placeButton = new QPushButton(QStringLiteral("위치 설정..."));
    placeButton->setCursor(Qt::PointingHandCursor);
    place->addWidget(placementSummary, 1);
    place->addWidget(placeButton);
    form->addRow(QStringLiteral("자막 위치"), placeRow);
    connect(placeButton, &QPushButton::clicked, this, &SettingsPanel::openPlacementDialog);
    return page;
}

QWidget *SettingsPanel::buildFilterTab()
{
    const ConversionSettings d;
    QWidget *page = addPage(this, QStringLiteral("필터"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(26, 22, 26, 22);
    column->setSpacing(10);
    fltCrop = named<QCheckBox>("fltCrop", QStringLiteral("자르기 (크롭)"), d.fltCrop);
    fltResize =
        named<QCheckBox>("fltResize", QStringLiteral("리사이즈 (위 해상도 적용)"), d.fltResize);
    fltRotate = named<QCheckBox>("fltRotate", QStringLiteral("90도 회전 / 뒤집기"), d.fltRotate);
    fltDeinterlace =
        named<QCheckBox>("fltDeinterlace", QStringLiteral("디인터레이스"), d.fltDeinterlace);
    fltColor = named<QCheckBox>("fltColor", QStringLiteral("밝기·대비·채도 보정"), d.fltColor);
    for (QCheckBox *box : {fltCrop, fltResize, fltRotate, fltDeinterlace, fltColor})
        column->addWidget(box);
    column->addStretch();
    auto *note = new QLabel(QStringLiteral("* 필터는 다음 업데이트에서 연동됩니다."));
    note->setProperty("tone", QStringLiteral("muted"));
    column->addWidget(note);
    return page;
}

void SettingsPanel::connectChanges()
{
    const auto changed = [this] { emit settingsChanged(); };
    for (QComboBox *c : {preset, container, concurrent, vcodec, encoder, resolution, fps, threads,
                         resizeFilter, aspectMode, acodec, arateMode, abitrate, achannels,
                         asamplerate, subEmbed, subFont, subSize})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    for (QLineEdit *e : {resW, resH, fpsEdit, keyint, vbitrate, trimStart, trimEnd, subPath})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             cfr, tonemap, opencl, subBurn, subOutline, fltCrop, fltResize, fltRotate,
             fltDeinterlace, fltColor, modeQuality, modeBitrate, trimWhole, trimSeg, exAV,
             exVideoOnly, exAudioOnly})
        connect(b, &QAbstractButton::toggled, this, changed);
    connect(crf, &QSlider::valueChanged, this, changed);

    connect(resolution, &QComboBox::currentIndexChanged, this, &SettingsPanel::showCustomFields);
    connect(fps, &QComboBox::currentIndexChanged, this, &SettingsPanel::showCustomFields);
    connect(crf, &QSlider::valueChanged, this,
            [this](int value) { crfValue->setText(crfLabelText(value)); });
}

void SettingsPanel::showCustomFields()
{
    const bool customSize = showsCustomSize(itemOf<Resolution>(resolution));
    for (QWidget *w : std::initializer_list<QWidget *>{resW, times, resH})
        w->setVisible(customSize);
    const FrameRate rate = itemOf<FrameRate>(fps);
    fpsEdit->setVisible(showsCustomRate(rate));
    fpsUnit->setVisible(showsCustomRate(rate));
    cfr->setVisible(showsCfrBox(rate));
}

void SettingsPanel::refreshPlacementSummary()
{
    placementSummary->setText(subPosSummaryText(subAlign, subMarginV));
}

ConversionSettings SettingsPanel::settings() const
{
    ConversionSettings s;
    s.preset = itemOf<Preset>(preset);
    s.container = itemOf<Container>(container);
    s.concurrent = itemOf<Concurrency>(concurrent);
    s.vcodec = itemOf<VideoCodec>(vcodec);
    s.encoder = itemOf<VideoEncoder>(encoder);
    s.resolution = itemOf<Resolution>(resolution);
    s.resW = resW->text();
    s.resH = resH->text();
    s.fps = itemOf<FrameRate>(fps);
    s.fpsEdit = fpsEdit->text();
    s.cfr = cfr->isChecked();
    s.threads = itemOf<Threads>(threads);
    s.resizeFilter = itemOf<ResizeFilter>(resizeFilter);
    s.aspectMode = itemOf<AspectMode>(aspectMode);
    s.keyint = keyint->text();
    s.tonemap = tonemap->isChecked();
    s.opencl = opencl->isChecked();
    s.rateMode = modeBitrate->isChecked() ? RateMode::Bitrate : RateMode::Quality;
    s.crf = crf->value();
    s.vbitrate = vbitrate->text();
    s.acodec = itemOf<AudioCodec>(acodec);
    s.arateMode = itemOf<AudioRateMode>(arateMode);
    s.abitrate = itemOf<AudioBitrate>(abitrate);
    s.achannels = itemOf<AudioChannels>(achannels);
    s.asamplerate = itemOf<SampleRate>(asamplerate);
    s.trim = trimSeg->isChecked() ? TrimMode::Segment : TrimMode::Whole;
    s.trimStart = trimStart->text();
    s.trimEnd = trimEnd->text();
    s.extract = exAudioOnly->isChecked()   ? ExtractMode::AudioOnly
                : exVideoOnly->isChecked() ? ExtractMode::VideoOnly
                                           : ExtractMode::AudioVideo;
    s.subEmbed = itemOf<SubtitleEmbed>(subEmbed);
    s.subBurn = subBurn->isChecked();
    s.subPath = subPath->text();
    s.subFont = itemOf<SubtitleFont>(subFont);
    s.subSize = itemOf<SubtitleSize>(subSize);
    s.subOutline = subOutline->isChecked();
    s.subAlign = subAlign;
    s.subMarginV = subMarginV;
    s.subMarginL = subMarginL;
    s.subMarginR = subMarginR;
    s.fltCrop = fltCrop->isChecked();
    s.fltResize = fltResize->isChecked();
    s.fltRotate = fltRotate->isChecked();
    s.fltDeinterlace = fltDeinterlace->isChecked();
    s.fltColor = fltColor->isChecked();
    return s;
}

void SettingsPanel::setSettings(const ConversionSettings &s)
{
    preset->setCurrentIndex(int(s.preset));
    container->setCurrentIndex(int(s.container));
    concurrent->setCurrentIndex(int(s.concurrent));
    vcodec->setCurrentIndex(int(s.vcodec));
    encoder->setCurrentIndex(int(s.encoder));
    resolution->setCurrentIndex(int(s.resolution));
    resW->setText(s.resW);
    resH->setText(s.resH);
    fps->setCurrentIndex(int(s.fps));
    fpsEdit->setText(s.fpsEdit);
    cfr->setChecked(s.cfr);
    threads->setCurrentIndex(int(s.threads));
    resizeFilter->setCurrentIndex(int(s.resizeFilter));
    aspectMode->setCurrentIndex(int(s.aspectMode));
    keyint->setText(s.keyint);
    tonemap->setChecked(s.tonemap);
    opencl->setChecked(s.opencl);
    (s.rateMode == RateMode::Bitrate ? modeBitrate : modeQuality)->setChecked(true);
    crf->setValue(s.crf);
    vbitrate->setText(s.vbitrate);
    acodec->setCurrentIndex(int(s.acodec));
    arateMode->setCurrentIndex(int(s.arateMode));
    abitrate->setCurrentIndex(int(s.abitrate));
    achannels->setCurrentIndex(int(s.achannels));
    asamplerate->setCurrentIndex(int(s.asamplerate));
    (s.trim == TrimMode::Segment ? trimSeg : trimWhole)->setChecked(true);
    trimStart->setText(s.trimStart);
    trimEnd->setText(s.trimEnd);
    switch (s.extract) {
    case ExtractMode::AudioOnly:
        exAudioOnly->setChecked(true);
        break;
    case ExtractMode::VideoOnly:
        exVideoOnly->setChecked(true);
        break;
    default:
        exAV->setChecked(true);
        break;
    }
    subEmbed->setCurrentIndex(int(s.subEmbed));
    subBurn->setChecked(s.subBurn);
    subPath->setText(s.subPath);
    subFont->setCurrentIndex(int(s.subFont));
    subSize->setCurrentIndex(int(s.subSize));
    subOutline->setChecked(s.subOutline);
    const bool placementChanged = subAlign != s.subAlign || subMarginV != s.subMarginV ||
                                  subMarginL != s.subMarginL || subMarginR != s.subMarginR;
    subAlign = s.subAlign;
    subMarginV = s.subMarginV;
    subMarginL = s.subMarginL;
    subMarginR = s.subMarginR;
    refreshPlacementSummary();
    fltCrop->setChecked(s.fltCrop);
    fltResize->setChecked(s.fltResize);
    fltRotate->setChecked(s.fltRotate);
    fltDeinterlace->setChecked(s.fltDeinterlace);
    fltColor->setChecked(s.fltColor);
    if (placementChanged)
        emit settingsChanged();
}

void SettingsPanel::setEncoderItemsEnabled(const QList<bool> &enabled)
{
    auto *model = qobject_cast<QStandardItemModel *>(encoder->model());
    if (!model)
        return;
    for (int row = 0; row < enabled.size(); ++row) {
        if (QStandardItem *item = model->item(row))
            item->setEnabled(enabled.at(row));
    }
}

void SettingsPanel::applyBuiltInPreset(int item)
{
    setSettings(withBuiltInPreset(settings(), Preset(item)));
}

void SettingsPanel::openPlacementDialog()
{
    SubPosDialog dialog(subAlign, subMarginV, subMarginL, subMarginR, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    subAlign = dialog.alignment();
    subMarginV = dialog.marginV();
    subMarginL = dialog.marginL();
    subMarginR = dialog.marginR();
    refreshPlacementSummary();
    emit settingsChanged();
}

void SettingsPanel::browseSubtitleFile()
{
    const QString current = subPath->text().trimmed();
    const QString start =
        firstExistingFolder({current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                             dialogStartFolder(DialogPurpose::SubtitleFile)});
    const QString chosen = QFileDialog::getOpenFileName(
        window(), QStringLiteral("자막 파일 선택"), start,
        QStringLiteral("자막 파일 (*.srt *.ass *.ssa *.smi *.vtt *.sub);;모든 파일 (*)"));
    if (chosen.isEmpty())
        return;
    rememberDialogFolder(DialogPurpose::SubtitleFile, QFileInfo(chosen).absolutePath());
    subPath->setText(chosen);
}

} // namespace tovana
