#pragma once

// Pictures of widgets and views for a person to look at after a run (needs Qt Gui). They
// are written only when KORVEL_WIDGET_SHOTS names a folder, so that an ordinary run leaves
// nothing behind; once asked for, a picture that cannot be written fails the test.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace korvel::test {

// The folder named by KORVEL_WIDGET_SHOTS; empty when no pictures are wanted.
inline QString reviewPictureFolder()
{
    return qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
}

// Writes the picture as "<name>.png" into the review folder, when one is named.
inline void saveReviewPicture(const QImage& image, const QString& name)
{
    const QString folder = reviewPictureFolder();
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(!image.isNull() && QDir().mkpath(folder) && image.save(path))
        << "the picture " << path.toStdString() << " was not written";
}

// The same for what a widget shows; the widget is grabbed only when a picture is wanted.
template <class Widget>
void saveReviewPicture(Widget* widget, const QString& name)
{
    if (!reviewPictureFolder().isEmpty())
        saveReviewPicture(widget->grab().toImage(), name);
}

} // namespace korvel::test
