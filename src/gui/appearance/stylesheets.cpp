/*
 * Turns one boolean, light or dark, into the style sheet and the palette that applyTheme puts on
 * the program. The sheet is a single text holding "light|dark" pairs: sheetOfLook copies it with
 * one word of each pair, and lookStyleSheet keeps each result for the rest of the run. The palette
 * starts from a button and a window colour and is then overlaid with the rows of lookColours.
 * Sheet and palette share tones, such as #221A09 for the dark window, so a colour changed in one
 * may need the same change in the other.
 */
#include "gui/appearance/stylesheets.h"

#include <QPalette>
#include <QRegularExpression>

namespace tovana {

namespace {

// The sheet of both looks: one set of rules, and where the looks differ, the word of each as
// "light|dark". Every text colour keeps a contrast of at least 4.5:1 with what it stands on
// (checked by rendering).
const char bothLooksSheet[] =
    "QMainWindow{background:#FFFDF8|#221A09;}"
    "QDialog{background:#FBF8EF|#262007;}"
    "QToolBar{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #FFFEFA|#2D2410,"
    "stop:1 #FAF2DC|#241C08);border:none;border-bottom:1px solid #EBDFB6|#4A3C17;padding:6px 10px;"
    "spacing:6px;}"
    "QToolBar QToolButton{background:transparent;border:none;border-radius:8px;"
    "padding:6px 14px 4px 14px;color:#4A3B10|#E8DCBB;font-size:12px;}"
    "QToolBar QToolButton:hover{background:#FFF1C2|#3A2F12;}"
    "QToolBar QToolButton:pressed{background:#FFE49A|#4A3C17;}"
    "QToolBar QToolButton::menu-button{border:none;border-left:1px solid #EBDFB6|#4A3C17;"
    "background:transparent;width:16px;border-top-right-radius:8px;border-bottom-right-radius:8px;}"
    "QToolBar QToolButton::menu-button:hover{background:#FFE9A8|#4A3C17;}"
    "QToolBar QToolButton::menu-arrow{image:url(:/kovtheme/caret-down.svg|caret-down-light.svg);"
    "width:10px;height:10px;}"
    "QToolBar::separator{background:#EBDFB6|#4A3C17;width:1px;margin:8px 4px;}"
    "QTreeView{background:#FFFFFF|#2A210C;border:none;alternate-background-color:#FDFAF0|#2E2410;"
    "color:#4A3B10|#F3EAD2;}"
    "QTreeView::item{height:27px;padding:0 2px;}"
    "QTreeView::item:hover{background:#FFF7E0|#3A2F12;}"
    "QTreeView::item:selected{background:#FFE9A8|#5C4A15;color:#2E2300|#FFEFC2;}"
    "QTableView{background:#FFFFFF|#2A210C;border:none;alternate-background-color:#FDFAF0|#2E2410;"
    "gridline-color:#F0E3BC|#4A3C17;color:#4A3B10|#F3EAD2;"
    "selection-background-color:#FFE9A8|#5C4A15;selection-color:#2E2300|#FFEFC2;}"
    "QTableCornerButton::section{background:#FFFFFF|#2A210C;border:none;}"
    "QHeaderView::section{background:#FFFFFF|#2A210C;border:none;"
    "border-bottom:2px solid #F0E3BC|#4A3C17;padding:7px 8px;color:#7A6A3E|#A8905A;font-weight:600;"
    "}"
    "QSplitter::handle{background:#F0E3BC|#4A3C17;width:2px;}"
    "QSplitter::handle:hover{background:#E8B200|#F0A500;}"
    "QListWidget{background:#FFFFFF|#2A210C;border:1px solid #E5DAB8|#4A3C17;border-radius:6px;"
    "color:#4A3B10|#F3EAD2;}"
    "QListWidget::item{height:24px;padding:1px 4px;}"
    "QListWidget::item:selected{background:#FFE9A8|#5C4A15;color:#2E2300|#FFEFC2;}"
    "QStatusBar{background:#FBF4E2|#241C08;border-top:1px solid #E8DCB6|#3C3012;"
    "color:#6E5F34|#C9B171;}"
    "QStatusBar::item{border:none;}"
    "QProgressBar{border:none;border-radius:7px;text-align:center;background:#F3EDDC|#3A2F12;"
    "height:14px;color:#4A3B10|#F3EAD2;font-weight:600;}"
    "QProgressBar::chunk{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #FFD24D|#946400,"
    "stop:1 #F5B800|#7A5200);border-radius:7px;}"
    "QProgressBar#batchProgress{background:#EFE4C0|#3A2F12;border:none;border-radius:9px;"
    "color:#4A3B10|#FFF3D6;font-size:13px;font-weight:800;}"
    "QProgressBar#batchProgress::chunk{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
    "stop:0 #FFD65C|#946400,stop:1 #F0A500|#7A5200);border-radius:9px;}"
    "QPushButton{background:#FFFFFF|#332A12;border:1px solid #DED3AE|#55441B;border-radius:7px;"
    "padding:7px 18px;color:#4A3B10|#E8DCBB;}"
    "QPushButton:hover{background:#FBF5E4|#3F3416;border-color:#D4C593|#55441B;}"
    "QPushButton:pressed{background:#F3EAD0|#4A3C17;}"
    "QPushButton:default{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #FFD24D,"
    "stop:1 #F7BC00|#F0A500);border:1px solid #DEA500|#C98E00;color:#3A2D00|#2E2300;"
    "font-weight:700;}"
    "QPushButton:default:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #FFDA66,"
    "stop:1 #FFC61A|#FFB81A);}"
    "QPushButton#startButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #FFD65C,"
    "stop:1 #F0A500);color:#2E2300;font-size:16px;font-weight:800;border:none;border-radius:12px;"
    "padding:0 24px;}"
    "QPushButton#startButton:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #FFE08A,"
    "stop:1 #FFB400);}"
    "QPushButton#startButton:disabled{background:#EADFC0|#3A2F12;color:#A89970|#8A7A50;}"
    "QToolButton{border:none;border-radius:6px;padding:5px;color:#4A3B10|#E8DCBB;}"
    "QToolButton:hover{background:#FBEFCB|#3A2F12;}"
    "QMenuBar{background:transparent;color:#4A3B10|#E8DCBB;}"
    "QMenuBar::item{padding:5px 10px;border-radius:6px;}"
    "QMenuBar::item:selected{background:#FFF1C2|#3A2F12;}"
    "QMenu{background:#FFFFFF|#2D2410;border:1px solid #E0D4A8|#55441B;border-radius:8px;"
    "padding:5px;}"
    "QMenu::item{padding:7px 26px 7px 14px;border-radius:6px;color:#3A3429|#F3EAD2;}"
    "QMenu::item:selected{background:#FFF1C2|#5C4A15;color:#2E2300|#FFEFC2;}"
    "QMenu::item:disabled{color:#A89970|#7A6A45;}"
    "QMenu::separator{height:1px;background:#F0E6C6|#4A3C17;margin:5px 8px;}"
    "QGroupBox{background:#FFFFFF|#2D2410;border:1px solid #E8DDBA|#4A3C17;border-radius:8px;"
    "margin-top:10px;padding:10px 8px 8px 8px;font-weight:600;color:#7A6A3E|#C9B171;}"
    "QGroupBox::title{subcontrol-origin:margin;left:12px;padding:0 4px;}"
    "QLineEdit, QComboBox, QSpinBox, QFontComboBox, QPlainTextEdit{background:#FFFFFF|#1D1706;"
    "border:1px solid #DED3AE|#55441B;border-radius:6px;padding:5px 8px;color:#4A3B10|#F3EAD2;"
    "selection-background-color:#FFE9A8|#5C4A15;selection-color:#2E2300|#FFEFC2;}"
    "QLineEdit:focus, QComboBox:focus, QSpinBox:focus{border-color:#B07D00|#F0A500;}"
    "QComboBox::drop-down{border:none;width:24px;}"
    "QComboBox::down-arrow{image:url(:/kovtheme/caret-down.svg|caret-down-light.svg);width:10px;"
    "height:10px;}"
    "QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled,"
    " QPlainTextEdit:disabled{background:#F4EFE2|#2A2210;border-color:#E8E0C8|#3A3016;"
    "color:#A89970|#7A6A45;}"
    "QPushButton:disabled{background:#F4EFE2|#2A2210;border-color:#E8E0C8|#3A3016;"
    "color:#A89970|#7A6A45;}"
    "QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled{color:#A89970|#7A6A45;}"
    "QPushButton:focus{border:2px solid #B07D00|#F0A500;padding:6px 17px;}"
    "QPushButton#startButton:focus{border:2px solid #7A5200|#FFE08A;padding:0 22px;}"
    "QToolButton:focus{border:2px solid #B07D00|#F0A500;}"
    "QCheckBox, QRadioButton{border:2px solid transparent;border-radius:4px;}"
    "QCheckBox:focus, QRadioButton:focus{border-color:#B07D00|#F0A500;}"
    "QTableView:focus{border:2px solid #B07D00|#F0A500;}"
    "QComboBox QAbstractItemView{background:#FFFFFF|#2D2410;border:1px solid #E0D4A8|#55441B;"
    "selection-background-color:#FFE9A8|#5C4A15;selection-color:#2E2300|#FFEFC2;"
    "color:#4A3B10|#F3EAD2;}"
    "QLabel{color:#4A3B10|#E8DCBB;background:transparent;}"
    "QCheckBox, QRadioButton{color:#4A3B10|#E8DCBB;}"
    "QWidget#bottomBar{background:#FFFDF8|#2A210C;border-top:1px solid #EBDFB6|#4A3C17;}"
    "QLabel[tone=\"muted\"]{color:#6E5F34|#B8A270;font-size:12px;}"
    "QLabel[tone=\"title\"]{color:#2E2300|#FFEFC2;font-size:15px;font-weight:800;}"
    "QLabel[tone=\"heading\"]{color:#8A6400|#E0B040;font-weight:800;margin-top:8px;}"
    "QLabel[tone=\"dropTitle\"]{color:#4A3B10|#F3EAD2;font-size:17px;font-weight:800;}"
    "QLabel[tone=\"dropHint\"]{color:#6E5F34|#B8A270;font-size:13px;}"
    "QToolTip{background:#4A3B10|#F3EAD2;color:#FFF6DC|#241C08;border:none;padding:5px 9px;}";

// One look's words of the sheet.
QString sheetOfLook(bool dark)
{
    // A pair is two runs of letters, digits, "_", "#", "." and "-" with a bar between them.
    // Colons, spaces, commas, slashes and brackets end a run, so in
    // "url(:/kovtheme/caret-down.svg|caret-down-light.svg)" only the file name switches and the
    // folder stays for both looks. For the same reason a value with a space cannot be one side of
    // a pair: "1px solid #AAA|2px solid #BBB" would pair just "#AAA" with "2px". Words without a
    // bar serve both looks.
    static const QRegularExpression pair(QStringLiteral("([#\\w.-]+)\\|([#\\w.-]+)"));
    const QString both = QString::fromLatin1(bothLooksSheet);
    QString sheet;
    // Each pair shrinks to one of its words, so the result is never longer than the source and
    // this one allocation is enough.
    sheet.reserve(both.size());
    // End of the last pair handled, as an offset into both; the text from here on is not copied
    // yet.
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = pair.globalMatch(both); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the plain text between the previous pair and this one. For the first rule,
        // "QMainWindow{background:" is offsets 0 to 22, the pair "#FFFDF8|#221A09" starts at 23
        // and ends before 38, so 23 characters are copied here and the next piece starts at 38.
        sheet += QStringView(both).mid(from, m.capturedStart() - from);
        // Group 1 is the word before the bar, group 2 the one after it; the bar itself is in
        // neither and drops out.
        sheet += m.capturedView(dark ? 2 : 1);
        from = m.capturedEnd();
    }
    // The text after the last pair, which holds the end of the QToolTip rule with its closing
    // brace. Without a single pair, from would still be 0 and the whole sheet would be copied.
    sheet += QStringView(both).mid(from);
    return sheet;
}

} // namespace

// The finished sheets live in function statics, so the pattern runs over the text at most once for
// each look, and later calls return the same shared string. applyTheme can therefore ask for the
// sheet every time and compare it with the one in use.
QString lookStyleSheet(bool dark)
{
    // Each made when first asked for: a start shows one look.
    if (dark) {
        static const QString darkSheet = sheetOfLook(true);
        return darkSheet;
    }
    static const QString light = sheetOfLook(false);
    return light;
}

namespace {

// One palette entry with its colour in both looks, written as "#RRGGBB" text that lookPalette
// parses. The pointers refer to string literals, so the table owns nothing and needs no freeing.
struct LookColour {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    const char *light;
    const char *dark;
};

// Over what QPalette works out from the button and window colours.
const LookColour lookColours[] = {
    {QPalette::All, QPalette::WindowText, "#4A3B10", "#E8DCBB"},
    {QPalette::All, QPalette::Base, "#FFFFFF", "#1D1706"},
    {QPalette::All, QPalette::AlternateBase, "#FDFAF0", "#2E2410"},
    {QPalette::All, QPalette::Text, "#4A3B10", "#F3EAD2"},
    {QPalette::All, QPalette::ButtonText, "#4A3B10", "#E8DCBB"},
    {QPalette::All, QPalette::BrightText, "#C62828", "#F06E64"},
    {QPalette::All, QPalette::Highlight, "#FFE9A8", "#5C4A15"},
    {QPalette::All, QPalette::HighlightedText, "#2E2300", "#FFEFC2"},
    {QPalette::All, QPalette::ToolTipBase, "#4A3B10", "#F3EAD2"},
    {QPalette::All, QPalette::ToolTipText, "#FFF6DC", "#241C08"},
    {QPalette::All, QPalette::PlaceholderText, "#8A7A4A", "#9A8A60"},
    {QPalette::All, QPalette::Link, "#8A6400", "#F0C050"},
    {QPalette::All, QPalette::LinkVisited, "#6E5000", "#D8A840"},
    {QPalette::Disabled, QPalette::WindowText, "#A89970", "#7A6A45"},
    {QPalette::Disabled, QPalette::Text, "#A89970", "#7A6A45"},
    {QPalette::Disabled, QPalette::ButtonText, "#A89970", "#7A6A45"},
};

} // namespace

QPalette lookPalette(bool dark)
{
    // Picks one of two colour texts by the look asked for, so the constructor call and the table
    // loop below share the same choice.
    const auto colour = [dark](const char *light, const char *darkOne) {
        return QColor(QLatin1String(dark ? darkOne : light));
    };
    // QPalette takes the button colour first and the window colour second, and works out the
    // remaining roles, such as the shades for bevels and shadows, from these two. Swapping them
    // would give the windows the button's tone.
    QPalette p(colour("#FFFFFF", "#332A12"), colour("#FFFDF8", "#221A09"));
    // Applied in table order, which matters: a row for QPalette::All writes the active, inactive
    // and disabled groups alike, so the Disabled rows have to come after it. In the dark look
    // WindowText first becomes #E8DCBB in all three groups, then the Disabled row changes that
    // group to #7A6A45. With the rows the other way round, disabled text would look enabled.
    for (const LookColour &c : lookColours)
        p.setColor(c.group, c.role, colour(c.light, c.dark));
    return p;
}

} // namespace tovana
