#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QStyledItemDelegate>

#include "widgets/style/card_style.h"

// The items of the tags views: tag sets are headers (a title with a line beside or under
// it), tags are chips drawn as card rows. The concrete delegates of the views say which is
// which and fill the card.
class TaggingItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // As the tags view lays its headers out.
    enum LayoutMode
    {
        SideHeaders = 0,
        TopHeaders = 1,
    };

    static constexpr int TAG_SET_ARRAY = 46;
    static constexpr int TAG_ARRAY = 47;

    explicit TaggingItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // 46 for a tag set (a header), 47 for a tag (a chip).
    virtual int arrayIdOf(const QModelIndex& index) const = 0;
    virtual void updateCard(CardStyle& card, const QModelIndex& index) const = 0;

    int layoutMode = SideHeaders;
    CardStyle card;

private:
    void paintHeader(QPainter* painter, const CardStyle& header) const;
    double labelWidth(const QFont& font, const QString& label) const;

    // Label widths in the font last measured with: a view lays out every chip again after
    // each model change, and shaping the same labels anew would dominate that layout.
    mutable QFont m_measuredFont;
    mutable QHash<QString, double> m_labelWidths;
};
