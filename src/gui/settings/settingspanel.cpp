/*
 * Edits one ConversionSettings value through tabbed pages of controls. Controls made by make() are
 * bound to a SettingField key; settings() reads through those bindings and showValue() writes
 * through them, while `held` carries the values no built control shows. The quick page is built at
 * once and the other pages either with it or at the first tab change. A user's edit is read,
 * fitted to what the output takes, shown again if fitting altered it, and then announced by
 * settingsChanged(). The `showing` flag keeps the panel's own writes from passing for such edits.
 */
#include "gui/settings/settingspanel.h"

#include "core/common/dialogfolders.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"
#include "core/settings/panelrules.h"
#include "core/settings/panelstate.h"
#include "core/settings/presetedits.h"
#include "core/settings/settingfields.h"
#include "gui/settings/fieldcontrols.h"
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

// Returns the inner page, not the scroll area that is the actual tab. The tab widget owns the
// scroll area and that owns the page; followScrollAreaInTabOrder() climbs exactly this nesting, so
// a further layer here would break it.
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

// Widgets join the end of the window's Tab order as they are made; the pages' scroll areas are
// all made first, and each page's controls are put right after its own.
void followScrollAreaInTabOrder(QWidget *page)
{
    QWidget *scroll = page->parentWidget()->parentWidget(); // page, viewport, scroll area
    QList<QWidget *> own;
    // The focus chain is a ring, so the walk ends when it comes back to the scroll area. The
    // controls are collected first because setTabOrder() rearranges the very chain being walked.
    for (QWidget *w = scroll->nextInFocusChain(); w != scroll; w = w->nextInFocusChain()) {
        // A widget with a focus proxy hands its focus on, so only widgets that take Tab focus
        // themselves are given a place.
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            own << w;
    }
    QWidget *previous = scroll;
    for (QWidget *w : std::as_const(own)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QFormLayout *formOn(QWidget *page, int top, int verticalSpacing)
{
    auto *form = new QFormLayout(page);
    // `top` serves as the bottom margin too.
    form->setContentsMargins(26, top, 26, top);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(verticalSpacing);
    return form;
}

// A row field holding several widgets side by side, made in the page it is placed on.
QHBoxLayout *rowOf(QWidget **field, QWidget *page = nullptr)
{
    *field = new QWidget(page);
    // Without a page the new field has no parent until a form's addRow() adopts it. The zero
    // margins keep its contents in line with rows that hold a single control.
    auto *row = new QHBoxLayout(*field);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

QLineEdit *withPlaceholder(QLineEdit *edit, const QString &placeholder)
{
    edit->setPlaceholderText(placeholder);
    return edit;
}

// An unknown key gives an empty label here, whereas make() asserts on it.
QString labelOf(const char *key)
{
    const SettingField *f = settingField(QLatin1String(key));
    return f ? f->label : QString();
}

QLabel *noteLabel(QWidget *page = nullptr)
{
    auto *note = new QLabel(page);
    note->setWordWrap(true);
    note->setProperty("tone", QStringLiteral("muted")); // coloured by the look's sheet
    return note;
}

// Valid only while the box lists its items in the order of E's values, counted from 0. Inserting
// or moving an item means changing the enum in the same way. A box without a selection would give
// E(-1).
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
        // value() gives an empty string past the end of the list, so a row without a reason counts
        // as allowed.
        QString reason = reasons.value(row);
        // The output's reason wins over the machine's. Rows beyond the end of `machine` count as
        // usable: with {true, false} and three items, row 1 is disabled while rows 0 and 2 stay
        // enabled, and an empty list disables nothing.
        if (reason.isEmpty() && row < machine.size() && !machine.at(row))
            reason = QStringLiteral("이 컴퓨터에서는 쓸 수 없는 인코더입니다.");
        item->setEnabled(reason.isEmpty());
        item->setToolTip(reason);
    }
}

} // namespace

SettingsPanel::SettingsPanel(QWidget *parent, Pages pages) : QTabWidget(parent)
{
    setMaximumHeight(330);
    // Every tab exists from the start, with an empty page, so the tab bar and the page indexes do
    // not change when the contents are built later.
    for (const Page &page : pageList())
        pageWidgets << addPage(this, QString::fromUtf8(page.title));
    buildPages(0, 1);
    if (pages == Pages::All)
        buildOtherPages();
    else
        connect(this, &QTabWidget::currentChanged, this, &SettingsPanel::buildOtherPages);
}

QSize SettingsPanel::sizeHint() const
{
    // A taller hint than the maximum would leave a strip of neither below the panel.
    return {QTabWidget::sizeHint().width(), maximumHeight()};
}

// The position in this list is the tab index, and buildPages() uses one index for both this list
// and pageWidgets. The quick page must stay first: the constructor builds page 0 alone, and
// refreshStates() uses that page's containerNote without a null check.
const QList<SettingsPanel::Page> &SettingsPanel::pageList()
{
    static const QList<Page> list = {
        {"빠른 설정", &SettingsPanel::buildQuickTab}, {"비디오", &SettingsPanel::buildVideoTab},
        {"오디오", &SettingsPanel::buildAudioTab},    {"자르기·추출", &SettingsPanel::buildTrimTab},
        {"자막", &SettingsPanel::buildSubtitleTab},   {"필터", &SettingsPanel::buildFilterTab},
    };
    return list;
}

// May be called any number of times: once builtPages has reached the page count, further tab
// changes and calls do nothing.
void SettingsPanel::buildOtherPages()
{
    if (builtPages < pageWidgets.size())
        buildPages(builtPages, pageWidgets.size());
}

void SettingsPanel::buildPages(int from, int to)
{
    // What the new controls show: the value so far, held for the pages not yet built.
    const ConversionSettings shown = settings();
    // make() puts a field's default into the new control and binds it, after which settings()
    // would read that default. `shown` therefore has to be taken before this loop and is put back
    // by showValue() below.
    for (int i = from; i < to; ++i) {
        QWidget *page = pageWidgets.at(i);
        (this->*pageList().at(i).build)(page);
        followScrollAreaInTabOrder(page);
        guardWheel(page);
    }
    builtPages = to;
    const auto changed = [this] { userChanged(); };
    // `controls` tells which bound controls are already connected, so a second round connects only
    // the new pages' ones and nobody gets two handlers. Connecting after the pages are built also
    // keeps the defaults written by make() from counting as changes.
    for (auto it = bound.cbegin(); it != bound.cend(); ++it) {
        if (!controls.contains(it.key())) {
            onControlChange(it.value(), this, changed);
            remember(it.value(), it.key());
        }
    }
    showValue(shown);
    showCustomFields();
    refreshStates();
    markEditedPresets();
}

// Stores the tool tip as it is now, because refreshStates() replaces it with a reason while the
// control is disabled. A control remembered directly needs its tip set before this call; one from
// make() can get it at any time during the page's building.
void SettingsPanel::remember(QWidget *control, const QString &name)
{
    controls.insert(name, control);
    toolTips.insert(control, control->toolTip());
}

void SettingsPanel::buildQuickTab(QWidget *page)
{
    QFormLayout *form = formOn(page, 22, 14);
    QWidget *presetRow = nullptr;
    // Each made where it stays: this page is in the first picture.
    QHBoxLayout *row = rowOf(&presetRow, page);
    // Made without make(), so it is bound to no field and settings() does not read it.
    userPresetCombo = new QComboBox(presetRow);
    userPresetCombo->setMinimumWidth(170);
    auto *load = new QPushButton(QStringLiteral("불러오기"), presetRow);
    auto *save = new QPushButton(QStringLiteral("저장..."), presetRow);
    auto *remove = new QPushButton(QStringLiteral("삭제"), presetRow);
    row->addWidget(userPresetCombo, 1);
    row->addWidget(load);
    row->addWidget(save);
    row->addWidget(remove);
    form->addRow(QStringLiteral("내 프리셋"), presetRow);
    connect(load, &QPushButton::clicked, this, &SettingsPanel::loadUserPreset);
    connect(save, &QPushButton::clicked, this, &SettingsPanel::saveUserPreset);
    connect(remove, &QPushButton::clicked, this, &SettingsPanel::deleteUserPreset);

    preset = makeRow<QComboBox>(form, "preset");
    // Only the user's own pick fills the other controls: settings that hold the item bring
    // their own values for them.
    connect(preset, &QComboBox::activated, this, &SettingsPanel::applyBuiltInPreset);
    makeRow(form, "container");
    // What the command line does on its own for the chosen container and codecs.
    containerNote = noteLabel(page);
    containerNote->setObjectName(QStringLiteral("containerNote"));
    form->addRow(QString(), containerNote);
    // Kept as a member because refreshStates() locks this box when the panel edits single files.
    concurrent = makeRow<QComboBox>(form, "concurrent");
    QWidget *keepRow = nullptr;
    QHBoxLayout *keep = rowOf(&keepRow, page);
    auto *skipIfTarget = make<QCheckBox>("skipIfTarget", keepRow);
    skipIfTarget->setToolTip(QStringLiteral("컨테이너와 비디오·오디오 코덱이 이미 고른 것과 같고 "
                                            "크기, 프레임 레이트, 구간, 필터, 입힐 자막을 바꾸지 "
                                            "않는 파일은 변환하지 않습니다."));
    auto *keepIfSmaller = make<QCheckBox>("keepIfSmaller", keepRow);
    auto *trashSource = make<QCheckBox>("trashSource", keepRow);
    trashSource->setToolTip(QStringLiteral("'원본보다 작을 때만 저장'과 함께: 결과가 검사를 통과해 "
                                           "저장된 뒤에만 원본을 휴지통으로 옮깁니다. 바로 "
                                           "지우지는 않습니다."));
    keep->addWidget(skipIfTarget);
    keep->addWidget(keepIfSmaller);
    keep->addWidget(trashSource);
    keep->addStretch();
    auto *hint = new QLabel(QStringLiteral("프리셋을 고르면 아래 비디오·오디오 설정이 자동으로 "
                                           "채워집니다. 세부 조정은 각 탭에서 하세요."),
                            page);
    hint->setWordWrap(true);
    hint->setProperty("tone", QStringLiteral("muted")); // coloured by the look's sheet
    form->addRow(QString(), hint);
    form->addRow(QStringLiteral("라이브러리"), keepRow);
    placeOtherFields(SettingsTab::Quick, form);
}

void SettingsPanel::buildVideoTab(QWidget *page)
{
    QFormLayout *form = formOn(page, 22, 13);
    makeRow(form, "vcodec");
    encoder = make<QComboBox>("encoder");
    encoder->setToolTip(
        QStringLiteral("하드웨어 가속 인코더. 설치 환경에서 지원되는 것만 자동으로 활성화됩니다."));
    form->addRow(labelOf("encoder"), encoder);

    QWidget *sizeRow = nullptr;
    QHBoxLayout *size = rowOf(&sizeRow);
    resolution = make<QComboBox>("resolution");
    resW = withPlaceholder(make<QLineEdit>("resW"), QStringLiteral("너비"));
    resH = withPlaceholder(make<QLineEdit>("resH"), QStringLiteral("높이"));
    for (QLineEdit *e : {resW, resH}) {
        e->setMaximumWidth(84);
        // Typed sizes are limited to 1 to 16384. An empty field is merely unfinished to the
        // validator, not refused, which leaves room for giving one side only.
        e->setValidator(new QIntValidator(1, 16384, e));
        e->setToolTip(QStringLiteral("한쪽만 쓰면 다른 쪽은 원본 비율을 따릅니다."));
    }
    times = new QLabel(QStringLiteral("×"));
    size->addWidget(resolution, 1);
    size->addWidget(resW);
    size->addWidget(times);
    size->addWidget(resH);
    form->addRow(labelOf("resolution"), sizeRow);

    QWidget *rateRow = nullptr;
    QHBoxLayout *rate = rowOf(&rateRow);
    fps = make<QComboBox>("fps");
    fpsEdit = withPlaceholder(make<QLineEdit>("fpsEdit"), QStringLiteral("fps"));
    fpsEdit->setMaximumWidth(84);
    // ffmpeg wants a decimal point whatever the user's locale writes.
    auto *fpsValidator = new QDoubleValidator(1.0, 240.0, 3, fpsEdit);
    fpsValidator->setLocale(QLocale::c());
    fpsEdit->setValidator(fpsValidator);
    fpsUnit = new QLabel(QStringLiteral("fps"));
    cfr = make<QCheckBox>("cfr");
    cfr->setToolTip(QStringLiteral("가변 프레임레이트(VFR)를 지정한 fps로 고르게 고정합니다."));
    rate->addWidget(fps, 1);
    rate->addWidget(fpsEdit);
    rate->addWidget(fpsUnit);
    rate->addWidget(cfr);
    form->addRow(labelOf("fps"), rateRow);
    // Connected once every widget showCustomFields() touches has been made. It follows the index
    // itself and not userChanged(), so the extra fields also appear or vanish when showValue()
    // writes the boxes.
    connect(resolution, &QComboBox::currentIndexChanged, this, &SettingsPanel::showCustomFields);
    connect(fps, &QComboBox::currentIndexChanged, this, &SettingsPanel::showCustomFields);

    auto *threads = make<QComboBox>("threads");
    threads->setToolTip(QStringLiteral("인코더가 쓰는 스레드 수입니다."));
    form->addRow(labelOf("threads"), threads);
    makeRow(form, "resizeFilter");
    makeRow(form, "aspectMode");
    auto *keyint =
        withPlaceholder(make<QLineEdit>("keyint"), QStringLiteral("자동 (예: 250 프레임 또는 2s)"));
    form->addRow(labelOf("keyint"), keyint);

    QWidget *extraRow = nullptr;
    QHBoxLayout *extra = rowOf(&extraRow);
    auto *tonemap = make<QCheckBox>("tonemap");
    tonemap->setToolTip(QStringLiteral("HDR 원본만 SDR(BT.709)로 바꿉니다. 8비트만 되는 출력"
                                       "(H.264·GIF)의 HDR 원본은 늘 톤매핑합니다."));
    opencl = make<QCheckBox>("opencl");
    opencl->setToolTip(QStringLiteral("톤매핑을 그래픽 장치(OpenCL)에서 합니다."));
    extra->addWidget(tonemap);
    extra->addWidget(opencl);
    extra->addStretch();
    form->addRow(QStringLiteral("추가 옵션"), extraRow);

    QWidget *qualityRow = nullptr;
    QHBoxLayout *quality = rowOf(&qualityRow);
    crf = make<QSlider>("crf");
    // The slider already holds its default here, set before the connection below existed, so the
    // label takes its first text from the slider directly.
    crfValue = new QLabel(crfLabelText(crf->value()));
    connect(crf, &QSlider::valueChanged, this,
            [this](int value) { crfValue->setText(crfLabelText(value)); });
    quality->addWidget(crf, 1);
    quality->addWidget(crfValue);
    // The mode buttons stand in the label column of their rows. They have no button group: the
    // three exclude one another because addRow() gives them the page as their common parent.
    // Putting one into a nested row widget would take it out of that set.
    auto *modeQuality = make<QRadioButton>("modeQuality");
    form->addRow(modeQuality, qualityRow);

    auto *vbitrate = withPlaceholder(make<QLineEdit>("vbitrate"), QStringLiteral("kbps"));
    vbitrate->setMaximumWidth(140);
    auto *modeBitrate = make<QRadioButton>("modeBitrate");
    form->addRow(modeBitrate, vbitrate);

    QWidget *targetRow = nullptr;
    QHBoxLayout *target = rowOf(&targetRow);
    auto *targetSize = withPlaceholder(make<QLineEdit>("targetSize"), QStringLiteral("예: 25"));
    targetSize->setMaximumWidth(140);
    targetSize->setToolTip(QStringLiteral("결과 파일의 크기입니다 (1 MB = 1,000,000바이트; "
                                          "24MiB처럼 쓰면 1,048,576바이트 단위). 비트레이트는 "
                                          "길이와 오디오에서 정해지고, 두 번 인코딩합니다."));
    target->addWidget(targetSize);
    target->addWidget(new QLabel(QStringLiteral("MB")));
    target->addStretch();
    form->addRow(make<QRadioButton>("modeTargetSize"), targetRow);
    placeOtherFields(SettingsTab::Video, form);
}

void SettingsPanel::buildAudioTab(QWidget *page)
{
    QFormLayout *form = formOn(page, 22, 14);
    makeRow(form, "acodec");
    makeRow(form, "arateMode");
    makeRow(form, "abitrate");
    makeRow(form, "achannels");
    makeRow(form, "asamplerate");
    placeOtherFields(SettingsTab::Audio, form);
}

void SettingsPanel::buildTrimTab(QWidget *page)
{
    QFormLayout *form = formOn(page, 22, 13);
    // Both sets of radio buttons end up with the page as parent. Without the two groups they would
    // form a single exclusive set of five, and choosing what to extract would clear the trim
    // choice.
    auto *trimGroup = new QButtonGroup(page);
    auto *extractGroup = new QButtonGroup(page);

    auto *trimWhole = make<QRadioButton>("trimWhole");
    auto *trimSeg = make<QRadioButton>("trimSeg");
    trimGroup->addButton(trimWhole);
    trimGroup->addButton(trimSeg);
    form->addRow(trimWhole);
    QWidget *segmentRow = nullptr;
    QHBoxLayout *segment = rowOf(&segmentRow);
    auto *trimStart =
        withPlaceholder(make<QLineEdit>("trimStart"), QStringLiteral("시작 00:00:00"));
    trimStart->setMaximumWidth(130);
    auto *trimEnd =
        withPlaceholder(make<QLineEdit>("trimEnd"), QStringLiteral("끝 (비우면 끝까지)"));
    trimEnd->setMaximumWidth(150);
    segment->addWidget(trimStart);
    segment->addWidget(new QLabel(QStringLiteral("~")));
    segment->addWidget(trimEnd);
    segment->addStretch();
    form->addRow(trimSeg, segmentRow);
    // Starts empty; refreshStates() fills it and hides it whenever there is nothing to say.
    trimNote = noteLabel();
    trimNote->setObjectName(QStringLiteral("trimNote"));
    form->addRow(QString(), trimNote);

    auto *heading = new QLabel(QStringLiteral("추출 / 분리"));
    heading->setProperty("tone", QStringLiteral("heading"));
    form->addRow(heading);
    auto *exAV = make<QRadioButton>("exAV");
    auto *exVideoOnly = make<QRadioButton>("exVideoOnly");
    auto *exAudioOnly = make<QRadioButton>("exAudioOnly");
    for (QRadioButton *b : {exAV, exVideoOnly, exAudioOnly}) {
        extractGroup->addButton(b);
        form->addRow(b);
    }
    placeOtherFields(SettingsTab::Trim, form);
}

void SettingsPanel::buildSubtitleTab(QWidget *page)
{
    // Default settings, used for the first texts only; showValue() at the end of buildPages()
    // replaces them with the value really shown.
    const ConversionSettings d;
    QFormLayout *form = formOn(page, 18, 11);
    auto *subEmbed = make<QComboBox>("subEmbed");
    subEmbed->setToolTip(QStringLiteral("자막을 영상에 입히지 않고 트랙으로 넣습니다: MP4·MOV는 "
                                        "mov_text, MKV는 원본 그대로, WebM은 WebVTT. 파일마다 "
                                        "고른 자막과 언어가 함께 들어갑니다."));
    form->addRow(labelOf("subEmbed"), subEmbed);
    auto *subBurn = make<QCheckBox>("subBurn");
    form->addRow(subBurn);

    QWidget *fileRow = nullptr;
    QHBoxLayout *file = rowOf(&fileRow);
    subPath = withPlaceholder(make<QLineEdit>("subPath"),
                              QStringLiteral("자막 파일 (.srt · .ass · .smi · .vtt)"));
    file->addWidget(subPath, 1);
    auto *browse = new QPushButton(QStringLiteral("찾아보기"));
    file->addWidget(browse);
    form->addRow(labelOf("subPath"), fileRow);
    connect(browse, &QPushButton::clicked, this, &SettingsPanel::browseSubtitleFile);

    // The installed fonts that cover Korean; the settings keep the one picked by name.
    subFont = new QComboBox;
    subFont->setObjectName(QStringLiteral("subFont"));
    subFont->addItems(koreanFontFamilies(subtitleFontName(d)));
    form->addRow(labelOf("subFont"), subFont);
    // Connected after the list is filled, as adding the first item changes the current index and
    // would otherwise report a user's change during building.
    connect(subFont, &QComboBox::currentIndexChanged, this, &SettingsPanel::userChanged);
    // Remembered but not bound: refreshStates() can enable or disable the box under this name,
    // while settings() and showValue() handle the font by its text.
    remember(subFont, QStringLiteral("subFont"));

    QWidget *styleRow = nullptr;
    QHBoxLayout *style = rowOf(&styleRow);
    auto *subSize = make<QComboBox>("subSize");
    // The button only displays the colour. The value itself lives in held.subColor, which
    // chooseColour() writes.
    subColorButton = new QPushButton(colourName(d.subColor));
    subColorButton->setObjectName(QStringLiteral("subColor"));
    subColorButton->setToolTip(QStringLiteral("자막 글자 색을 고릅니다."));
    connect(subColorButton, &QPushButton::clicked, this, &SettingsPanel::chooseColour);
    remember(subColorButton, QStringLiteral("subColor"));
    auto *subOutline = make<QCheckBox>("subOutline");
    style->addWidget(new QLabel(labelOf("subSize")));
    style->addWidget(subSize);
    style->addWidget(new QLabel(labelOf("subColor")));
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
    // The button edits four held values at once, so it goes by this one name when its state is
    // looked up in panelState()'s result.
    remember(placementButton, QStringLiteral("subPlacement"));
    placeOtherFields(SettingsTab::Subtitle, form);
}

void SettingsPanel::buildFilterTab(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(26, 22, 26, 22);
    column->setSpacing(10);
    auto *fltCrop = make<QCheckBox>("fltCrop");
    fltCrop->setToolTip(QStringLiteral("인코딩 전에 영상 몇 곳을 살펴 검은 여백을 찾아 "
                                       "잘라냅니다."));
    // Made by hand and left unbound because it mirrors the resolution box. Its toggles go to
    // resizeToggled(), and refreshStates() sets its tick from the settings.
    fltResize = new QCheckBox(labelOf("fltResize"));
    fltResize->setObjectName(QStringLiteral("fltResize"));
    fltResize->setToolTip(QStringLiteral("비디오 탭의 '해상도'와 같은 설정입니다. 끄면 원본 "
                                         "크기를 유지하고, 켜면 고른 해상도로 바꿉니다."));
    connect(fltResize, &QAbstractButton::toggled, this, &SettingsPanel::resizeToggled);
    remember(fltResize, QStringLiteral("fltResize"));
    QWidget *rotateRow = nullptr;
    QHBoxLayout *rotate = rowOf(&rotateRow);
    auto *fltRotate = make<QCheckBox>("fltRotate");
    fltRotate->setToolTip(QStringLiteral("휴대폰 영상의 회전 정보는 언제나 따르고, 그 위에 "
                                         "더 돌리거나 뒤집습니다."));
    auto *rotateMode = make<QComboBox>("rotateMode");
    rotate->addWidget(fltRotate);
    rotate->addWidget(rotateMode);
    rotate->addStretch();
    fltDeinterlace = make<QCheckBox>("fltDeinterlace");
    fltDeinterlace->setToolTip(QStringLiteral("인터레이스로 저장된 프레임만 bwdif로 "
                                              "처리합니다."));
    // Notes that the user unticked a box that offerDeinterlace() had ticked. Unticking done by
    // showValue(), or before there was an offer, does not count as declining.
    connect(fltDeinterlace, &QAbstractButton::toggled, this, [this](bool on) {
        if (!on && !showing && deinterlaceOffered)
            deinterlaceDeclined = true;
    });
    auto *fltColor = make<QCheckBox>("fltColor");

    // One container for the three sliders, so that refreshStates() can show or hide them together.
    colorSliders = new QWidget;
    colorSliders->setObjectName(QStringLiteral("colorSliders"));
    auto *sliders = new QFormLayout(colorSliders);
    sliders->setContentsMargins(24, 0, 0, 0);
    sliders->setVerticalSpacing(4);
    for (const char *key : {"colorBrightness", "colorContrast", "colorSaturation"}) {
        QWidget *field = nullptr;
        QHBoxLayout *row = rowOf(&field);
        auto *slider = make<QSlider>(key);
        auto *shown = new QLabel(percentText(slider->value()));
        shown->setMinimumWidth(48);
        // The label is the connection's context object, so the lambda cannot run once the label is
        // gone.
        connect(slider, &QSlider::valueChanged, shown,
                [shown](int v) { shown->setText(percentText(v)); });
        row->addWidget(slider, 1);
        row->addWidget(shown);
        sliders->addRow(labelOf(key), field);
    }

    column->addWidget(fltCrop);
    column->addWidget(fltResize);
    column->addWidget(rotateRow);
    column->addWidget(fltDeinterlace);
    column->addWidget(fltColor);
    column->addWidget(colorSliders);
    auto *others = new QFormLayout;
    // The layout must be added to the column before placeOtherFields() runs: makeRow() asks the
    // form for its parent widget, and a layout that belongs to nothing yet has none.
    column->addLayout(others);
    placeOtherFields(SettingsTab::Filter, others);
    column->addStretch();
    auto *note = new QLabel(QStringLiteral("* 필터는 영상을 다시 인코딩할 때 적용됩니다."));
    note->setProperty("tone", QStringLiteral("muted"));
    column->addWidget(note);
}

// The key must name a SettingField. The control gets the field's default before anything listens
// to it and is then entered in `bound`, which is what makes settings() and showValue() include it.
// A second call with the same key would replace the first control there.
QWidget *SettingsPanel::make(const char *key, QWidget *parent)
{
    const SettingField *f = settingField(QLatin1String(key));
    Q_ASSERT(f);
    QWidget *w = newControl(*f, parent);
    showControlValue(w, f->defaultValue());
    bound.insert(QLatin1String(key), w);
    return w;
}

QWidget *SettingsPanel::makeRow(QFormLayout *form, const char *key)
{
    QWidget *w = make(key, form->parentWidget());
    // Check boxes and radio buttons take a whole row without a separate label; other controls get
    // the field's label beside them.
    if (qobject_cast<QAbstractButton *>(w))
        form->addRow(w);
    else
        form->addRow(labelOf(key), w);
    return w;
}

// Has to come last on a page, after the controls placed by hand: it adds a row for each field of
// the tab that is not yet in `bound`. Run earlier, it would make those fields a second time. A
// field marked Own is skipped, as its control is built separately. A new field of any other kind
// thus appears here without a change to the page.
void SettingsPanel::placeOtherFields(SettingsTab tab, QFormLayout *form)
{
    for (const SettingField &f : settingFields()) {
        if (f.tab == tab && f.control != ControlKind::Own && !bound.contains(QLatin1String(f.key)))
            makeRow(form, f.key);
    }
}

// A change the user made: choices the output refuses make way for the nearest it takes, and
// the rest of the panel follows.
void SettingsPanel::userChanged()
{
    if (showing)
        return;
    const ConversionSettings shown = settings();
    const ConversionSettings fitted = compatibleSettings(shown);
    // Controls are rewritten only if fitting changed something, so an ordinary edit leaves the
    // field being typed in alone.
    if (!(fitted == shown))
        showValue(fitted);
    // Remembered for resizeToggled(). A choice that does not resize leaves the earlier size in
    // place: after R720 and then Original, lastSize is still R720.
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
    // Every item's text is set anew, not just the current one's, so that the mark disappears from
    // an item that was current before. Both limits are checked, as the box and presetChoices need
    // not be equally long.
    for (int i = 0; i < preset->count() && i < choiceCount(presetChoices); ++i)
        preset->setItemText(i, presetBoxText(QString::fromUtf8(presetChoices[i].label),
                                             builtInEdited && i == preset->currentIndex()));
    // Without a loaded user preset there is no value to compare with, and no item is marked.
    const bool userEdited = userPresetValue && differsFromUserPreset(current, *userPresetValue);
    for (int i = 0; i < userPresetCombo->count(); ++i) {
        // The plain name comes from the item's data, since its text may already carry the mark.
        // Items without a name there are left as they are.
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
    // Ticking the box must always give a real resize, or refreshStates() would untick it at once.
    // If lastSize does not resize the picture, R720 is used.
    if (on && !resizesPicture(s))
        s.resolution = Resolution::R720;
    // showValue() holds back userChanged(), so the states are refreshed and the signal is sent
    // from here.
    showValue(s);
    refreshStates();
    emit settingsChanged();
}

void SettingsPanel::showCustomFields()
{
    if (!resolution)
        return; // the video page is not built yet
    const bool customSize = showsCustomSize(itemOf<Resolution>(resolution));
    // This changes visibility only. A typed size stays in its hidden field, and settings() goes on
    // reading it.
    for (QWidget *w : std::initializer_list<QWidget *>{resW, times, resH})
        w->setVisible(customSize);
    const FrameRate rate = itemOf<FrameRate>(fps);
    fpsEdit->setVisible(showsCustomRate(rate));
    fpsUnit->setVisible(showsCustomRate(rate));
    cfr->setVisible(showsCfrBox(rate));
}

void SettingsPanel::refreshPlacementSummary()
{
    if (!placementSummary)
        return; // the subtitle page is not built yet
    // Reads `held` because placement has no bound control; openPlacementDialog() must therefore
    // update `held` before calling this.
    placementSummary->setText(
        subPosSummaryText(held.subAlign, held.subMarginV, held.subMarginL, held.subMarginR));
}

void SettingsPanel::refreshColourButton()
{
    if (!subColorButton)
        return;
    // Text that is no colour is drawn as white, while the caption below still comes from the held
    // text.
    const QColor colour(isColourText(held.subColor) ? held.subColor : QStringLiteral("#FFFFFF"));
    // Picks a caption that stands out from the background: #FFFFFF has a lightness of 1.0 and gets
    // dark text, #FF0000 has 0.5 and gets white.
    const bool light = colour.lightnessF() > 0.55;
    subColorButton->setText(colourName(held.subColor));
    subColorButton->setStyleSheet(
        QStringLiteral("background:%1;color:%2;border:1px solid #ccc;border-radius:6px;"
                       "padding:4px 12px;")
            .arg(colour.name(), light ? QStringLiteral("#222") : QStringLiteral("#fff")));
}

void SettingsPanel::refreshStates()
{
    // Taken from the controls and not from `held`, which can lag behind an edit that needed no
    // fitting.
    const ConversionSettings s = settings();
    const QHash<QString, ControlState> states = panelState(s);
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        QWidget *widget = it.value();
        ControlState state = states.value(it.key());
        // The machine's limit is applied only where the output allows OpenCL, so that an output's
        // own reason is not replaced. Before the video page is built `opencl` is null and matches
        // no widget.
        if (widget == opencl && state.enabled && !openClWorks)
            state = {false, openClReason, {}};
        if (widget == concurrent && singleFiles)
            state = {false, QStringLiteral("동시 인코딩은 일괄 설정에서 정합니다."), {}};
        widget->setEnabled(state.enabled);
        // An enabled control gets back the tip stored by remember(); a disabled one explains why
        // it is disabled.
        widget->setToolTip(state.enabled ? toolTips.value(widget) : state.reason);
        if (auto *box = qobject_cast<QComboBox *>(widget))
            setItemStates(box, state.itemReasons,
                          widget == encoder ? hardwareItems : QList<bool>());
    }
    // The namespace is spelled out because the member containerNote, a label, hides the function
    // of the same name.
    const QString note = tovana::containerNote(s);
    containerNote->setText(note);
    containerNote->setVisible(!note.isEmpty());
    // The widgets below belong to pages built later, so they may not be touched until those exist.
    if (!allPagesBuilt())
        return;
    {
        // Without the blocker a changed tick would reach resizeToggled(), which rewrites the
        // resolution, calls this method again and emits settingsChanged().
        const QSignalBlocker blocker(fltResize);
        fltResize->setChecked(resizesPicture(s));
    }
    colorSliders->setVisible(s.fltColor);
    const QString trim = trimNoteText(s);
    trimNote->setText(trim);
    trimNote->setVisible(!trim.isEmpty());
}

ConversionSettings SettingsPanel::settings() const
{
    // What no control of its own shows (placement, colour, the font as held) stays as shown last.
    ConversionSettings s = held;
    // A field whose page is not built has no entry in `bound`, so its value also stays as in
    // `held`. Reading therefore works at any stage, even before the first page is made.
    for (const SettingField &f : settingFields()) {
        if (const QWidget *w = bound.value(QLatin1String(f.key)))
            f.take(s, controlValue(w));
    }
    // A family picked from the list is kept by name; the one the settings held stays as held.
    if (!subFont)
        return s;
    if (const QString picked = subFont->currentText(); picked != subtitleFontName(s))
        s.subFontFamily = picked;
    return s;
}

void SettingsPanel::setSettings(const ConversionSettings &s)
{
    // Read before the controls are overwritten. Both sides of the comparison below come from
    // settings(), so the signal is sent only if the value as read back differs; setting the same
    // value twice emits once at most.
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
    // A plain flag, not a counter: a nested call would lower it while the outer one is still
    // writing, and the remaining writes would then run userChanged().
    showing = true;
    // Must precede the two refresh calls at the end, which take the colour and the placement from
    // `held`.
    held = s;
    for (const SettingField &f : settingFields()) {
        if (QWidget *w = bound.value(QLatin1String(f.key)))
            showControlValue(w, f.shown(s));
    }
    if (subFont) {
        const QString font = subtitleFontName(s);
        // A family missing from the list is added at the top. Otherwise the box could not show it,
        // and settings() would read some other entry as the user's pick and overwrite the held
        // font.
        if (subFont->findText(font, Qt::MatchExactly) < 0)
            subFont->insertItem(0, font);
        subFont->setCurrentIndex(subFont->findText(font, Qt::MatchExactly));
    }
    refreshColourButton();
    refreshPlacementSummary();
    showing = false;
}

void SettingsPanel::setEncoderItemsEnabled(const QList<bool> &enabled)
{
    // One entry for each row of the encoder list, true where the encoder can be used here. It is
    // stored because refreshStates() works out the item states afresh each time.
    hardwareItems = enabled;
    refreshStates();
}

void SettingsPanel::setOpenClAvailable(bool works, const QString &reason)
{
    openClWorks = works;
    // Shown as the box's tool tip while OpenCL does not work.
    openClReason = reason;
    refreshStates();
}

// Takes a copy of the state at this moment; later changes in `other` do not reach this panel.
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

// Returns true only if this call ticked the box. For example, the first call ticks it and returns
// true; if the user then unticks it, that is kept as declined and later calls return false. A box
// that is already ticked also gives false, and is not counted as an offer.
bool SettingsPanel::offerDeinterlace()
{
    buildOtherPages(); // it ticks the filter page's box
    if (deinterlaceDeclined || fltDeinterlace->isChecked())
        return false;
    // Set before the box is ticked, so the offer is already on record when the toggle handlers
    // run.
    deinterlaceOffered = true;
    fltDeinterlace->setChecked(true);
    return true;
}

void SettingsPanel::applyBuiltInPreset(int item)
{
    // The item's index is used as the Preset value, so the order of the list must match the enum.
    // Going through setSettings() fits the result to the output and announces it only if something
    // changed.
    setSettings(withBuiltInPreset(settings(), Preset(item)));
}

void SettingsPanel::openPlacementDialog()
{
    SubPosDialog dialog(held.subAlign, held.subMarginV, held.subMarginL, held.subMarginR, window());
    // Without a frame source the dialog is given no picture.
    dialog.showFrames(settings(), pictureSource ? pictureSource() : std::nullopt);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // These go straight into `held`, where settings() starts from. No bound control changes, so
    // userChanged() does not run, and the summary and the signal follow from here. A cancelled
    // dialog has returned above with everything as it was.
    held.subAlign = dialog.alignment();
    held.subMarginV = dialog.marginV();
    held.subMarginL = dialog.marginL();
    held.subMarginR = dialog.marginR();
    refreshPlacementSummary();
    emit settingsChanged();
}

void SettingsPanel::chooseColour()
{
    const QColor chosen =
        QColorDialog::getColor(QColor(held.subColor), window(), QStringLiteral("자막 색 선택"));
    // Cancelling the colour dialog gives an invalid colour, and the held one stays.
    if (!chosen.isValid())
        return;
    // name() gives lower-case #rrggbb, so a choice of #ffcc00 is held as #FFCC00.
    held.subColor = chosen.name().toUpper();
    refreshColourButton();
    emit settingsChanged();
}

void SettingsPanel::browseSubtitleFile()
{
    const QString current = subPath->text().trimmed();
    // The folder of the path already in the field is preferred over the general start folder for
    // subtitles; an empty field adds no folder of its own.
    const QString start =
        firstExistingFolder({current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                             dialogStartFolder(DialogPurpose::SubtitleFile)});
    const QString chosen = QFileDialog::getOpenFileName(
        window(), QStringLiteral("자막 파일 선택"), start,
        QStringLiteral("자막 파일 (*.srt *.ass *.ssa *.smi *.vtt *.sub);;모든 파일 (*)"));
    if (chosen.isEmpty())
        return;
    // Reached only after a file was chosen, so cancelling changes neither the remembered folder
    // nor the path.
    rememberDialogFolder(DialogPurpose::SubtitleFile, QFileInfo(chosen).absolutePath());
    subPath->setText(chosen);
}

} // namespace tovana
