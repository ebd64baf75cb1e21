#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace tovana::test {

// WCAG 2 contrast ratio of two opaque colours (1 to 21), from their relative luminance.
double contrastRatio(const QColor &a, const QColor &b);

// One piece of text as a window paints it.
struct RenderedText {
    QString text;
    QRect area;      // in the window, where its glyphs are
    QColor colour;   // the pen it was drawn with
    double contrast; // the lowest ratio between that colour and a pixel behind its glyphs
    QString widget;  // class and object name of the widget it is in
};

// Renders `window` as it stands, with every text item taken out of the picture and recorded
// instead: which text, in what colour, and the rendered pixels under its glyphs. Texts of
// disabled widgets are left out (they need not stand out), and so are placeholders of empty
// fields.
QList<RenderedText> renderedTexts(QWidget *window);

} // namespace tovana::test
