#include "korvel_widgets/dialogs/message_handler.h"

#include <QApplication>
#include <QMessageBox>

#include "korvel_widgets/dialogs/modal_dialogs.h"

void MessageHandler::report(const QVariant&, const QString& message)
{
    report(message);
}

void MessageBoxMessageHandler::report(const QString& message)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m_title);
    box.setText(m_text);
    box.setInformativeText(message);
    Korvel::execMessageBox(box);
}
