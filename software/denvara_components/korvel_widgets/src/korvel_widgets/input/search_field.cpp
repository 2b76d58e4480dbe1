#include "korvel_widgets/input/search_field.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace search_field_detail {

// Framework resources are addressed as "korvel:/..."; the prefix maps to the resource root.
void registerResourcePrefix()
{
    if (!QDir::searchPaths(QStringLiteral("korvel")).contains(QStringLiteral(":/")))
        QDir::addSearchPath(QStringLiteral("korvel"), QStringLiteral(":/"));
}

} // namespace search_field_detail

static void initKorvelWidgetsIcons()
{
    Q_INIT_RESOURCE(korvel_widgets_icons);
}

SearchField::SearchField(QWidget* parent)
    : QLineEdit(parent)
{
    initKorvelWidgetsIcons();
    search_field_detail::registerResourcePrefix();
    setPlaceholderText(tr("Search"));
    setClearButtonEnabled(true);
    loadIcon();
}

int SearchField::frameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

void SearchField::loadIcon()
{
    // A missing resource leaves the icon empty and only the frame gap as text margin.
    m_icon = QPixmap(QStringLiteral("korvel:/korvel_widgets/icons/search.svg"));
    m_iconSource = m_icon.isNull() ? QIcon() : QIcon(QStringLiteral("korvel:/korvel_widgets/icons/search.svg"));
    setTextMargins(m_icon.width() + frameWidth() + 3, 0, 0, 0);
}

QSize SearchField::minimumSizeHint() const
{
    const QSize own = QLineEdit::minimumSizeHint();
    const QSize iconSize = m_icon.size() + QSize(2 * frameWidth(), 2 * frameWidth());
    return own.expandedTo(iconSize);
}

bool SearchField::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
        loadIcon();
        break;
    case QEvent::LanguageChange:
        setPlaceholderText(tr("Search"));
        break;
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // An empty field lets the Escape of the surrounding dialog or popup act; Undo and Redo
        // belong to the application's history, not to the typing.
        if (key->key() == Qt::Key_Escape) {
            if (text().isEmpty())
                event->ignore();
            else
                event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QLineEdit::event(event);
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // An empty field passes Escape on, so the dialog or popup around it closes.
        if (text().isEmpty()) {
            event->ignore();
            return;
        }
        clear();
        event->accept();
        return;
    case Qt::Key_Up:
        emit upPressed();
        event->accept();
        return;
    case Qt::Key_Down:
        emit downPressed();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void SearchField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    const QPixmap sharp = m_iconSource.pixmap(m_icon.size(), painter.device()->devicePixelRatioF());
    painter.drawPixmap(QRect(QPoint(frameWidth() + 3, (height() - m_icon.height()) / 2), m_icon.size()), sharp);
}

void SearchField::focusInEvent(QFocusEvent* event)
{
    selectAll();
    QLineEdit::focusInEvent(event);
}
