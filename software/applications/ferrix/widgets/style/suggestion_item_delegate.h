#pragma once

#include <QtCore/QRectF>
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

    // Where a card of the rectangle draws its title (two lines at most), its help text and
    // "Show me how...".
    struct Areas
    {
        QRectF title;
        QRectF help;
        QRectF action;
    };

    explicit SuggestionItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The usual width, or the width setCardWidth asked.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    Areas areas(const QRectF& rect, const QSize& decoration) const;
    // Whether the card's title and help text show whole in a card of the rectangle.
    bool textsFit(const QRectF& rect, const QSize& decoration, const QModelIndex& index) const;
    // The least width, from the usual one up in steps, at which a card of the height shows
    // its texts whole; twice the usual width where none does.
    int fittingWidth(const QModelIndex& index, int height, const QSize& decoration) const;
    // The width every card takes at least: the view's owner shares the row among whole cards.
    void setCardWidth(int width) { m_cardWidth = width; }

    // Again after a change of language.
    void setActionText();
    const QString& actionText() const { return m_actionText; }

private:
    QFont m_titleFont;
    QFont m_textFont;
    QString m_actionText;
    int m_cardWidth = 0;
};
