#include "ru_dev/commands/command_refusal.h"

#include <QApplication>
#include <QMessageBox>

#include "korvel_widgets/dialogs/modal_dialogs.h"

bool refuseWithMessage(const QString& text, const QString& informativeText)
{
    return refuseWithTitledMessage(QString(), text, informativeText);
}

bool refuseWithTitledMessage(const QString& title, const QString& text, const QString& informativeText)
{
    QMessageBox box(QApplication::activeWindow());
    if (!title.isEmpty())
        box.setWindowTitle(title);
    box.setText(text);
    if (!informativeText.isEmpty())
        box.setInformativeText(informativeText);
    Korvel::execMessageBox(box);
    return false;
}
