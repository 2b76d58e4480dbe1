#pragma once

// Review pictures of widgets, for a person to look at: written only when
// KORVEL_WIDGET_SHOTS names a folder, each in the light and in a dark palette, and named
// after the device pixel ratio (run with QT_SCALE_FACTOR=1.5 or 2 for the other scales),
// so that the pictures of several runs stand side by side.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "review_pictures.h"

namespace review_shots {

// The one review folder every test program uses.
inline QString folder()
{
    return korvel::test::reviewPictureFolder();
}

// A dark desktop palette, as a user's dark theme gives it.
inline QPalette darkPalette()
{
    QPalette palette;
    const QColor text(224, 224, 224);
    const QColor disabledText(120, 120, 120);
    palette.setColor(QPalette::Window, QColor(45, 45, 45));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(38, 38, 38));
    palette.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(58, 58, 58));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 90, 90));
    palette.setColor(QPalette::Light, QColor(80, 80, 80));
    palette.setColor(QPalette::Midlight, QColor(66, 66, 66));
    palette.setColor(QPalette::Mid, QColor(40, 40, 40));
    palette.setColor(QPalette::Dark, QColor(30, 30, 30));
    palette.setColor(QPalette::Shadow, QColor(10, 10, 10));
    palette.setColor(QPalette::Highlight, QColor(47, 101, 202));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Link, QColor(110, 168, 254));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 70));
    return palette;
}

// "@1x", "@1.5x", "@2x" for the ratio the widget is drawn at.
inline QString scaleSuffix(const QWidget* widget)
{
    return QStringLiteral("@%1x").arg(widget->devicePixelRatioF());
}

// Grabs the widget (a top-level one, shown) in the light palette and in the dark one and
// writes both; fails when a picture could not be written.
inline ::testing::AssertionResult saveLightAndDark(QWidget* widget, const QString& name)
{
    const QDir dir(folder());
    if (!QDir().mkpath(dir.path()))
        return ::testing::AssertionFailure() << "cannot make " << dir.path().toStdString();
    const QPalette before = widget->palette();
    const struct
    {
        const char* suffix;
        QPalette palette;
    } looks[] = {{"light", QApplication::palette()}, {"dark", darkPalette()}};
    for (const auto& look : looks) {
        widget->setPalette(look.palette);
        QApplication::processEvents();
        const QString path = dir.filePath(QStringLiteral("%1_%2%3.png").arg(name, QLatin1String(look.suffix),
                                                                             scaleSuffix(widget)));
        if (!widget->grab().save(path)) {
            widget->setPalette(before);
            return ::testing::AssertionFailure() << "picture not written: " << path.toStdString();
        }
    }
    widget->setPalette(before);
    return ::testing::AssertionSuccess();
}

} // namespace review_shots
