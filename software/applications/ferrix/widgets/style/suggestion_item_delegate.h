#pragma once

#include <QtGui/QFont>
#include <QtWidgets/QStyledItemDelegate>

// The cards of the Home tab's suggestions: title and tick at the top, the help text below
// and, where a walkthrough shows how, "Show me how..." at the bottom. Only suggestions with
// a walkthrough react to the mouse.
class SuggestionItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Role
    {
        HelpTextRole = 258,
        DoneStateRole = 259,
        WalkthroughRole = 263,
    };

    explicit SuggestionItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Again after a change of language.
    void setActionText();
    const QString& actionText() const { return m_actionText; }

private:
    QFont m_titleFont;
    QFont m_textFont;
    QString m_actionText;
};
