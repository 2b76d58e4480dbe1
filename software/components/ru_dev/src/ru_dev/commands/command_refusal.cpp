#include "ru_dev/commands/command_refusal.h"

#include <QApplication>
#include <QMessageBox>

#include "korvel_widgets/dialogs/modal_dialogs.h"

bool refuseWithMessage(const QString& text, const QString& informativeText)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    if (!informativeText.isEmpty())
        box.setInformativeText(informativeText);
    Korvel::execMessageBox(box);
    return false;
}
