#include "korvel_widgets/dialogs/modal_dialogs.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {

std::function<void(QMessageBox&)>& messageBoxRunner()
{
    static std::function<void(QMessageBox&)> runner;
    return runner;
}

std::function<QStringList(const Korvel::FileDialogRequest&)>& fileDialogRunner()
{
    static std::function<QStringList(const Korvel::FileDialogRequest&)> runner;
    return runner;
}

// Keeps a box whose details are shown within its screen: the details open below the
// words and buttons at a fixed height which, on a small screen at a large scale, took the
// box past the screen's lower edge. Their field is then made only as tall as the screen
// leaves (three lines at least: it scrolls), and the box is moved up into the screen.
class DetailsWithinScreen : public QObject
{
public:
    static constexpr const char* NAME = "detailsWithinScreen";

    DetailsWithinScreen(QMessageBox& box, QTextEdit& details) : QObject(&box), m_box(box), m_details(details)
    {
        setObjectName(QLatin1String(NAME));
        box.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_box && (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            && m_details.isVisible() && !m_fitting)
            fit();
        return false;
    }

private:
    void fit()
    {
        const QScreen* screen = m_box.screen();
        if (!screen)
            return;
        m_fitting = true;
        const QRect available = screen->availableGeometry();
        const int over = m_box.frameGeometry().height() - available.height();
        const int least = m_details.fontMetrics().lineSpacing() * 3 + 2 * m_details.frameWidth();
        if (over > 0 && m_details.height() > least) {
            const int height = std::max(least, m_details.height() - over);
            m_box.setFixedHeight(m_box.height() - (m_details.height() - height));
            m_details.setFixedHeight(height);
        }
        const QRect frame = m_box.frameGeometry();
        if (frame.bottom() > available.bottom())
            m_box.move(m_box.x(), std::max(available.top(), m_box.y() - (frame.bottom() - available.bottom())));
        m_fitting = false;
    }

    QMessageBox& m_box;
    QTextEdit& m_details;
    bool m_fitting = false;
};

} // namespace

namespace Korvel {

void execMessageBox(QMessageBox& box)
{
    // Every box whose details can be shown keeps them within its screen, and its default
    // button while they show.
    if (!box.detailedText().isEmpty()) {
        keepDetailsWithinScreen(box);
        keepDefaultButtonWithDetails(box);
    }
    if (messageBoxRunner())
        messageBoxRunner()(box);
    else
        box.exec();
}

void keepDetailsWithinScreen(QMessageBox& box)
{
    if (box.findChild<QObject*>(QLatin1String(DetailsWithinScreen::NAME), Qt::FindDirectChildrenOnly))
        return;
    if (auto* details = box.findChild<QTextEdit*>())
        new DetailsWithinScreen(box, *details);
}

void keepDefaultButtonWithDetails(QMessageBox& box)
{
    // The box's own toggle of its details is a push button like its answers: pressed, it
    // takes the focus and with it the default, and each Return then shows or hides the
    // details instead of answering. It is not one of the box's answers (the box adds it to
    // them only as it shows), so it is told from them by that, or, on a box shown before,
    // by its words.
    const QList<QAbstractButton*> answers = box.buttons();
    const QString show = QCoreApplication::translate("QMessageBox", "Show Details...");
    const QString hide = QCoreApplication::translate("QMessageBox", "Hide Details...");
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (!answers.contains(button) || button->text() == show || button->text() == hide)
            button->setAutoDefault(false);
    }
}

void setMessageBoxRunner(std::function<void(QMessageBox&)> runner)
{
    messageBoxRunner() = std::move(runner);
}

QStringList execFileDialog(const FileDialogRequest& request)
{
    if (fileDialogRunner())
        return fileDialogRunner()(request);
    switch (request.kind) {
    case FileDialogRequest::OpenFiles:
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.start, request.filter,
                                             request.selectedFilter);
    case FileDialogRequest::SaveFile: {
        const QString chosen =
            QFileDialog::getSaveFileName(request.parent, request.caption, request.start, request.filter, nullptr,
                                         QFileDialog::DontConfirmOverwrite);
        return chosen.isEmpty() ? QStringList() : QStringList{chosen};
    }
    case FileDialogRequest::OpenFile:
    default: {
        const QString chosen = QFileDialog::getOpenFileName(request.parent, request.caption, request.start,
                                                            request.filter, request.selectedFilter);
        return chosen.isEmpty() ? QStringList() : QStringList{chosen};
    }
    }
}

void setFileDialogRunner(std::function<QStringList(const FileDialogRequest&)> runner)
{
    fileDialogRunner() = std::move(runner);
}

} // namespace Korvel
