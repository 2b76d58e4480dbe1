#pragma once

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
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
    // A card's texts and the room fittingWidth was asked about.
    struct FitKey
    {
        QString title;
        QString help;
        int height = 0;
        QSize decoration;
        bool operator==(const FitKey& other) const
        {
            return height == other.height && decoration == other.decoration && title == other.title
                   && help == other.help;
        }
        friend size_t qHash(const FitKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.title, key.help, key.height, key.decoration.width(), key.decoration.height());
        }
    };

    QFont m_titleFont;
    QFont m_textFont;
    QString m_actionText;
    int m_cardWidth = 0;
    // The widths fittingWidth found; the fonts are the delegate's own for its life.
    mutable QHash<FitKey, int> m_fittingWidths;
};
