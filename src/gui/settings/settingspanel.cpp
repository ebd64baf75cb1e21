#include "gui/settings/settingspanel.h"

#include "core/common/dialogfolders.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"
#include "core/settings/panelrules.h"
#include "core/settings/panelstate.h"
#include "core/settings/presetedits.h"
#include "gui/settings/subtitlefonts.h"
#include "gui/settings/wheelguard.h"
#include "gui/subtitles/subposdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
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
#include <QSignalBlocker>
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

QLabel *noteLabel()
{
    auto *note = new QLabel;
    note->setWordWrap(true);
    note->setProperty("tone", QStringLiteral("muted")); // coloured by the look's sheet
    return note;
}

template <typename E> E itemOf(const QComboBox *c)
{
    return E(c->currentIndex());
}

// Items of a choice list an output refuses are disabled, with the reason as their tool tip.
void setItemStates(QComboBox *box, const QStringList &reasons, const QList<bool> &machine = {})
{
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *item = model->item(row);
        QString reason = reasons.value(row);
        if (reason.isEmpty() && row < machine.size() && !machine.at(row))
            reason = QStringLiteral("이 컴퓨터에서는 쓸 수 없는 인코더입니다.");
        item->setEnabled(reason.isEmpty());
        item->setToolTip(reason);
    }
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
    refreshColourButton();
    refreshStates();
    guardWheel(this);
    // Fields that share a row with others have no label of their own: a screen reader says
    // these.
    const std::pair<QWidget *, const char *> spoken[] = {{resW, "너비"},
                                                         {resH, "높이"},
                                                         {fpsEdit, "프레임 레이트 (fps)"},
                                                         {crf, "화질 (CRF)"},
                                                         {vbitrate, "비디오 비트레이트 (kbps)"},
                                                         {trimStart, "시작 시간"},
                                                         {trimEnd, "끝 시간"},
                                                         {subPath, "자막 파일"}};
    for (const auto &[control, name] : spoken)
        control->setAccessibleName(QString::fromUtf8(name));
}

void SettingsPanel::remember(QWidget *control, const QString &name)
{
    controls.insert(name, control);
    toolTips.insert(control, control->toolTip());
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
    // What the command line does on its own for the chosen container and codecs.
    containerNote = noteLabel();
    containerNote->setObjectName(QStringLiteral("containerNote"));
    form->addRow(QString(), containerNote);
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
        e->setToolTip(QStringLiteral("한쪽만 쓰면 다른 쪽은 원본 비율을 따릅니다."));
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
    threads->setToolTip(QStringLiteral("인코더가 쓰는 스레드 수입니다."));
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
    tonemap->setToolTip(QStringLiteral("HDR 원본만 SDR(BT.709)로 바꿉니다. 8비트만 되는 출력"
                                       "(H.264·GIF)의 HDR 원본은 늘 톤매핑합니다."));
    opencl = named<QCheckBox>("opencl", QStringLiteral("OpenCL 가속"), d.opencl);
    opencl->setToolTip(QStringLiteral("톤매핑을 그래픽 장치(OpenCL)에서 합니다."));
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
    trimSeg =
        named<QRadioButton>("trimSeg", QStringLiteral("지정 구간만"), d.trim == TrimMode::Segment);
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
    trimNote = noteLabel();
    trimNote->setObjectName(QStringLiteral("trimNote"));
    form->addRow(QString(), trimNote);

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
    subEmbed->setToolTip(QStringLiteral("자막을 영상에 입히지 않고 트랙으로 넣습니다: MP4·MOV는 "
                                        "mov_text, MKV는 원본 그대로, WebM은 WebVTT. 파일마다 "
                                        "고른 자막과 언어가 함께 들어갑니다."));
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

    // The installed fonts that cover Korean; the settings keep the one picked by name.
    subFont = new QComboBox;
    subFont->setObjectName(QStringLiteral("subFont"));
    subFont->addItems(koreanFontFamilies(subtitleFontName(d)));
    form->addRow(QStringLiteral("글꼴"), subFont);

    QWidget *styleRow = nullptr;
    QHBoxLayout *style = rowOf(&styleRow);
    subSize = combo("subSize", subtitleSizeChoices, d.subSize);
    subColorButton = new QPushButton(colourName(d.subColor));
    subColorButton->setObjectName(QStringLiteral("subColor"));
    subColorButton->setToolTip(QStringLiteral("자막 글자 색을 고릅니다."));
    connect(subColorButton, &QPushButton::clicked, this, &SettingsPanel::chooseColour);
    subOutline = named<QCheckBox>("subOutline", QStringLiteral("검은 외곽선"), d.subOutline);
    style->addWidget(new QLabel(QStringLiteral("크기")));
    style->addWidget(subSize);
    style->addWidget(new QLabel(QStringLiteral("색상")));
    style->addWidget(subColorButton);
    style->addWidget(subOutline);
    style->addStretch();
    form->addRow(QStringLiteral("스타일"), styleRow);

    QWidget *placeRow = nullptr;
    QHBoxLayout *place = rowOf(&placeRow);
    placementSummary = new QLabel;
    placementSummary->setObjectName(QStringLiteral("placementSummary"));
    placementButton = new QPushButton(QStringLiteral("위치 설정..."));
    placementButton->setCursor(Qt::PointingHandCursor);
    place->addWidget(placementSummary, 1);
    place->addWidget(placementButton);
    form->addRow(QStringLiteral("자막 위치"), placeRow);
    connect(placementButton, &QPushButton::clicked, this, &SettingsPanel::openPlacementDialog);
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
    fltCrop->setToolTip(QStringLiteral("인코딩 전에 영상 몇 곳을 살펴 검은 여백을 찾아 "
                                       "잘라냅니다."));
    fltResize = named<QCheckBox>("fltResize", QStringLiteral("리사이즈 (위 해상도 적용)"),
                                 resizesPicture(d));
    fltResize->setToolTip(QStringLiteral("비디오 탭의 '해상도'와 같은 설정입니다. 끄면 원본 "
                                         "크기를 유지하고, 켜면 고른 해상도로 바꿉니다."));
    QWidget *rotateRow = nullptr;
    QHBoxLayout *rotate = rowOf(&rotateRow);
    fltRotate = named<QCheckBox>("fltRotate", QStringLiteral("90도 회전 / 뒤집기"), d.fltRotate);
    fltRotate->setToolTip(QStringLiteral("휴대폰 영상의 회전 정보는 언제나 따르고, 그 위에 "
                                         "더 돌리거나 뒤집습니다."));
    rotateMode = combo("rotateMode", rotateModeChoices, d.rotateMode);
    rotate->addWidget(fltRotate);
    rotate->addWidget(rotateMode);
    rotate->addStretch();
    fltDeinterlace =
        named<QCheckBox>("fltDeinterlace", QStringLiteral("디인터레이스"), d.fltDeinterlace);
    fltDeinterlace->setToolTip(QStringLiteral("인터레이스로 저장된 프레임만 bwdif로 "
                                              "처리합니다."));
    fltColor = named<QCheckBox>("fltColor", QStringLiteral("밝기·대비·채도 보정"), d.fltColor);

    colorSliders = new QWidget;
    colorSliders->setObjectName(QStringLiteral("colorSliders"));
    auto *sliders = new QFormLayout(colorSliders);
    sliders->setContentsMargins(24, 0, 0, 0);
    sliders->setVerticalSpacing(4);
    const auto addSlider = [this, sliders](const char *name, const QString &label, int value) {
        QWidget *field = nullptr;
        QHBoxLayout *row = rowOf(&field);
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QLatin1String(name));
        slider->setAccessibleName(label); // its label names the row, not the slider
        slider->setRange(colorMinimum, colorMaximum);
        slider->setValue(value);
        auto *shown = new QLabel(percentText(value));
        shown->setMinimumWidth(48);
        connect(slider, &QSlider::valueChanged, shown,
                [shown](int v) { shown->setText(percentText(v)); });
        row->addWidget(slider, 1);
        row->addWidget(shown);
        sliders->addRow(label, field);
        return slider;
    };
    colorBrightness = addSlider("colorBrightness", QStringLiteral("밝기"), d.colorBrightness);
    colorContrast = addSlider("colorContrast", QStringLiteral("대비"), d.colorContrast);
    colorSaturation = addSlider("colorSaturation", QStringLiteral("채도"), d.colorSaturation);

    column->addWidget(fltCrop);
    column->addWidget(fltResize);
    column->addWidget(rotateRow);
    column->addWidget(fltDeinterlace);
    column->addWidget(fltColor);
    column->addWidget(colorSliders);
    column->addStretch();
    auto *note = new QLabel(QStringLiteral("* 필터는 영상을 다시 인코딩할 때 적용됩니다."));
    note->setProperty("tone", QStringLiteral("muted"));
    column->addWidget(note);
    return page;
}

void SettingsPanel::connectChanges()
{
    const auto changed = [this] { userChanged(); };
    for (QComboBox *c : {preset, container, concurrent, vcodec, encoder, resolution, fps, threads,
                         resizeFilter, aspectMode, acodec, arateMode, abitrate, achannels,
                         asamplerate, subEmbed, subFont, subSize, rotateMode})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    for (QLineEdit *e : {resW, resH, fpsEdit, keyint, vbitrate, trimStart, trimEnd, subPath})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             cfr, tonemap, opencl, subBurn, subOutline, fltCrop, fltRotate, fltDeinterlace,
             fltColor, modeQuality, modeBitrate, trimWhole, trimSeg, exAV, exVideoOnly,
             exAudioOnly})
        connect(b, &QAbstractButton::toggled, this, changed);
    for (QSlider *s : {crf, colorBrightness, colorContrast, colorSaturation})
        connect(s, &QSlider::valueChanged, this, changed);
    connect(fltResize, &QAbstractButton::toggled, this, &SettingsPanel::resizeToggled);
    connect(fltDeinterlace, &QAbstractButton::toggled, this, [this](bool on) {
        if (!on && !showing && deinterlaceOffered)
            deinterlaceDeclined = true;
    });

    connect(resolution, &QComboBox::currentIndexChanged, this, &SettingsPanel::showCustomFields);
    connect(fps, &QComboBox::currentIndexChanged, this, &SettingsPanel::showCustomFields);
    connect(crf, &QSlider::valueChanged, this,
            [this](int value) { crfValue->setText(crfLabelText(value)); });

    const std::pair<QWidget *, const char *> named[] = {
        {concurrent, "concurrent"},
        {vcodec, "vcodec"},
        {encoder, "encoder"},
        {resolution, "resolution"},
        {resW, "resW"},
        {resH, "resH"},
        {fps, "fps"},
        {fpsEdit, "fpsEdit"},
        {cfr, "cfr"},
        {threads, "threads"},
        {resizeFilter, "resizeFilter"},
        {aspectMode, "aspectMode"},
        {keyint, "keyint"},
        {tonemap, "tonemap"},
        {opencl, "opencl"},
        {modeQuality, "modeQuality"},
        {crf, "crf"},
        {modeBitrate, "modeBitrate"},
        {vbitrate, "vbitrate"},
        {acodec, "acodec"},
        {arateMode, "arateMode"},
        {abitrate, "abitrate"},
        {achannels, "achannels"},
        {asamplerate, "asamplerate"},
        {trimStart, "trimStart"},
        {trimEnd, "trimEnd"},
        {subEmbed, "subEmbed"},
        {subBurn, "subBurn"},
        {subPath, "subPath"},
        {subFont, "subFont"},
        {subSize, "subSize"},
        {subColorButton, "subColor"},
        {subOutline, "subOutline"},
        {placementButton, "subPlacement"},
        {fltCrop, "fltCrop"},
        {fltResize, "fltResize"},
        {fltRotate, "fltRotate"},
        {rotateMode, "rotateMode"},
        {fltDeinterlace, "fltDeinterlace"},
        {fltColor, "fltColor"},
        {colorBrightness, "colorBrightness"},
        {colorContrast, "colorContrast"},
        {colorSaturation, "colorSaturation"},
    };
    for (const auto &[widget, name] : named)
        remember(widget, QLatin1String(name));
}

// A change the user made: choices the output refuses make way for the nearest it takes, and
// the rest of the panel follows.
void SettingsPanel::userChanged()
{
    if (showing)
        return;
    const ConversionSettings shown = settings();
    const ConversionSettings fitted = compatibleSettings(shown);
    if (!(fitted == shown))
        showValue(fitted);
    if (resizesPicture(fitted))
        lastSize = fitted.resolution;
    refreshStates();
    markEditedPresets();
    emit settingsChanged();
}

void SettingsPanel::markEditedPresets()
{
    if (!preset || !userPresetCombo)
        return; // still being built
    const ConversionSettings current = settings();
    const bool builtInEdited = differsFromBuiltInPreset(current);
    for (int i = 0; i < preset->count() && i < choiceCount(presetChoices); ++i)
        preset->setItemText(i, presetBoxText(QString::fromUtf8(presetChoices[i].label),
                                             builtInEdited && i == preset->currentIndex()));
    const bool userEdited = userPresetValue && differsFromUserPreset(current, *userPresetValue);
    for (int i = 0; i < userPresetCombo->count(); ++i) {
        const QString name = userPresetCombo->itemData(i).toString();
        if (!name.isEmpty())
            userPresetCombo->setItemText(i,
                                         presetBoxText(name, userEdited && name == userPresetName));
    }
}

void SettingsPanel::resizeToggled(bool on)
{
    if (showing)
        return;
    // The box and "해상도" are one setting: off keeps the original size, on brings back the
    // last size chosen.
    ConversionSettings s = settings();
    s.resolution = on ? lastSize : Resolution::Original;
    if (on && !resizesPicture(s))
        s.resolution = Resolution::R720;
    showValue(s);
    refreshStates();
    emit settingsChanged();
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
    placementSummary->setText(subPosSummaryText(subAlign, subMarginV, subMarginL, subMarginR));
}

void SettingsPanel::refreshColourButton()
{
    const QColor colour(isColourText(subColor) ? subColor : QStringLiteral("#FFFFFF"));
    const bool light = colour.lightnessF() > 0.55;
    subColorButton->setText(colourName(subColor));
    subColorButton->setStyleSheet(
        QStringLiteral("background:%1;color:%2;border:1px solid #ccc;border-radius:6px;"
                       "padding:4px 12px;")
            .arg(colour.name(), light ? QStringLiteral("#222") : QStringLiteral("#fff")));
}

void SettingsPanel::refreshStates()
{
    const ConversionSettings s = settings();
    const QHash<QString, ControlState> states = panelState(s);
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        QWidget *widget = it.value();
        ControlState state = states.value(it.key());
        if (widget == opencl && state.enabled && !openClWorks)
            state = {false, openClReason, {}};
        if (widget == concurrent && singleFiles)
            state = {false, QStringLiteral("동시 인코딩은 일괄 설정에서 정합니다."), {}};
        widget->setEnabled(state.enabled);
        widget->setToolTip(state.enabled ? toolTips.value(widget) : state.reason);
        if (auto *box = qobject_cast<QComboBox *>(widget))
            setItemStates(box, state.itemReasons,
                          widget == encoder ? hardwareItems : QList<bool>());
    }
    {
        const QSignalBlocker blocker(fltResize);
        fltResize->setChecked(resizesPicture(s));
    }
    colorSliders->setVisible(s.fltColor);
    const QString note = tovana::containerNote(s);
    containerNote->setText(note);
    containerNote->setVisible(!note.isEmpty());
    const QString trim = trimNoteText(s);
    trimNote->setText(trim);
    trimNote->setVisible(!trim.isEmpty());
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
    s.subFont = fontItem;
    s.subFontFamily = fontFamily;
    // A family picked from the list is kept by name; the one the settings held stays as held.
    if (const QString picked = subFont->currentText(); picked != subtitleFontName(s))
        s.subFontFamily = picked;
    s.subSize = itemOf<SubtitleSize>(subSize);
    s.subColor = subColor;
    s.subOutline = subOutline->isChecked();
    s.subAlign = subAlign;
    s.subMarginV = subMarginV;
    s.subMarginL = subMarginL;
    s.subMarginR = subMarginR;
    s.fltCrop = fltCrop->isChecked();
    s.fltRotate = fltRotate->isChecked();
    s.rotateMode = itemOf<RotateMode>(rotateMode);
    s.fltDeinterlace = fltDeinterlace->isChecked();
    s.fltColor = fltColor->isChecked();
    s.colorBrightness = colorBrightness->value();
    s.colorContrast = colorContrast->value();
    s.colorSaturation = colorSaturation->value();
    return s;
}

void SettingsPanel::setSettings(const ConversionSettings &s)
{
    const ConversionSettings before = settings();
    showValue(compatibleSettings(s));
    if (resizesPicture(s))
        lastSize = s.resolution;
    refreshStates();
    markEditedPresets();
    if (!(settings() == before))
        emit settingsChanged();
}

void SettingsPanel::showValue(const ConversionSettings &s)
{
    showing = true;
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
    fontItem = s.subFont;
    fontFamily = s.subFontFamily;
    const QString font = subtitleFontName(s);
    if (subFont->findText(font, Qt::MatchExactly) < 0)
        subFont->insertItem(0, font);
    subFont->setCurrentIndex(subFont->findText(font, Qt::MatchExactly));
    subSize->setCurrentIndex(int(s.subSize));
    subColor = s.subColor;
    refreshColourButton();
    subOutline->setChecked(s.subOutline);
    subAlign = s.subAlign;
    subMarginV = s.subMarginV;
    subMarginL = s.subMarginL;
    subMarginR = s.subMarginR;
    refreshPlacementSummary();
    fltCrop->setChecked(s.fltCrop);
    fltRotate->setChecked(s.fltRotate);
    rotateMode->setCurrentIndex(int(s.rotateMode));
    fltDeinterlace->setChecked(s.fltDeinterlace);
    fltColor->setChecked(s.fltColor);
    colorBrightness->setValue(s.colorBrightness);
    colorContrast->setValue(s.colorContrast);
    colorSaturation->setValue(s.colorSaturation);
    showing = false;
}

void SettingsPanel::setEncoderItemsEnabled(const QList<bool> &enabled)
{
    hardwareItems = enabled;
    refreshStates();
}

void SettingsPanel::setOpenClAvailable(bool works, const QString &reason)
{
    openClWorks = works;
    openClReason = reason;
    refreshStates();
}

void SettingsPanel::copyMachineState(const SettingsPanel &other)
{
    hardwareItems = other.hardwareItems;
    openClWorks = other.openClWorks;
    openClReason = other.openClReason;
    refreshStates();
}

void SettingsPanel::setForSingleFiles()
{
    singleFiles = true;
    refreshStates();
}

bool SettingsPanel::offerDeinterlace()
{
    if (deinterlaceDeclined || fltDeinterlace->isChecked())
        return false;
    deinterlaceOffered = true;
    fltDeinterlace->setChecked(true);
    return true;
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

void SettingsPanel::chooseColour()
{
    const QColor chosen =
        QColorDialog::getColor(QColor(subColor), window(), QStringLiteral("자막 색 선택"));
    if (!chosen.isValid())
        return;
    subColor = chosen.name().toUpper();
    refreshColourButton();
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
