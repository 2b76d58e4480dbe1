#pragma once

// Writes a picture of a widget to the folder named by KORVEL_WIDGET_PICTURES, when it is set,
// so the look of a widget can be checked by eye after a test run.

#include <QDir>
#include <QString>
#include <QWidget>

namespace widget_pictures {

inline void save(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace widget_pictures
