#pragma once

#include "core/theme/brightness_mode.h"
#include "core/theme/theme_palette.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;

namespace belmiq {

class AppLogo;

// Text and lines inside the previews: near-black on a light palette, white on a dark one.
QColor previewInk(const ThemePalette& palette, double opacity);

// The application window in miniature, in one palette: rail, channel column and chat.
void paintMiniWindow(QPainter& painter, const QRectF& box, const ThemePalette& palette);
// The system mode's preview: the dark miniature with the light one over its upper-left triangle.
void paintSystemMiniWindow(QPainter& painter, const QRectF& box, const ThemePalette& light,
                           const ThemePalette& dark);

// A 90 x 70 card previewing one colour theme; a click chooses it.
class ThemeSwatchCard : public QAbstractButton {
    Q_OBJECT
public:
    ThemeSwatchCard(ThemePalette palette, QString label, bool selected, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {90, 70}; }
    bool isSelected() const { return _selected; }
    const ThemePalette& previewPalette() const { return _palette; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemePalette _palette;
    bool _selected;
};

// A 132 x 84 miniature of the window in one brightness mode above its caption; a click chooses it.
class BrightnessModeCard : public QAbstractButton {
    Q_OBJECT
public:
    BrightnessModeCard(AppBrightnessMode mode, ThemePalette light, ThemePalette dark, QString label,
                       bool selected, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {132, 84 + 8 + 20}; }
    bool isSelected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppBrightnessMode _mode;
    ThemePalette _light;
    ThemePalette _dark;
    bool _selected;
};

// The two custom colours: a row of the sixteen swatches for each, and the logo in the theme
// they make. A tap reports the new pair, also when it is the pair already chosen.
class AccentPicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(QColor primary, QColor secondary)>;
    AccentPicker(QColor primary, QColor secondary, OnChanged onChanged, QWidget* parent = nullptr);

private:
    QWidget* swatchRow(bool accent);

    QColor _primary;
    QColor _secondary;
    OnChanged _onChanged;
};

} // namespace belmiq
