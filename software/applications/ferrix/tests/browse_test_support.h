#pragma once

// Picks a file through a path field's browse button, as a user does in the file dialog.

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QToolButton>

#include "korvel_widgets/input/file_path_widget.h"

namespace browse_test {

// The dialog that the browse button opens answers with the path; its button is clicked
// when the field shows one, else the browse action runs.
inline void browseFor(FilePathWidget* field, const QString& path)
{
    QTimer::singleShot(0, field, [path] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
        }
        ADD_FAILURE() << "no file dialog";
    });
    for (auto* button : field->findChildren<QToolButton*>()) {
        if (button->defaultAction() == field->browseAction() && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            QApplication::processEvents();
            return;
        }
    }
    field->browseAction()->trigger();
    QApplication::processEvents();
}

} // namespace browse_test
