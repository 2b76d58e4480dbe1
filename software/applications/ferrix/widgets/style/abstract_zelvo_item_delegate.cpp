#include "widgets/style/abstract_zelvo_item_delegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOption>

#include "widgets/style/card_row.h"

AbstractZelvoItemDelegate::AbstractZelvoItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

AbstractZelvoItemDelegate::~AbstractZelvoItemDelegate() = default;

int AbstractZelvoItemDelegate::defaultWidth(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return 100;
}

CardStyle AbstractZelvoItemDelegate::rowOptions(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem filled = option;
    initStyleOption(&filled, index);
    // A widget shown over the row (an editor or an index widget) covers the texts, which
    // would otherwise shine through round its edges.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        if (view->indexWidget(index))
            filled.state |= QStyle::State_Editing;
    }
    CardStyle row = makeRowCard(filled, index, card, textRole, secondTextRole);
    updateStyleOption(row, index);
    return row;
}

void AbstractZelvoItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    ZelvoStyle::drawItemRow(painter, rowOptions(option, index));
}

QSize AbstractZelvoItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(defaultWidth(option, index), ZelvoStyle::itemRowSize(rowOptions(option, index)).height());
}

QWidget* AbstractZelvoItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(rowOptions(option, index).titleFont);
    return editor;
}

void AbstractZelvoItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The row under the editor paints its texts again once the editor is gone.
    if (QWidget* parent = editor->parentWidget())
        parent->update();
    QAbstractItemDelegate::destroyEditor(editor, index);
}

void AbstractZelvoItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A model update while the user types must not take the typing away.
    if (lineEdit->hasFocus() && lineEdit->text() != index.data(Qt::EditRole).toString())
        return;
    const bool allSelected = lineEdit->selectedText() == lineEdit->text();
    QStyledItemDelegate::setEditorData(editor, index);
    if (allSelected)
        lineEdit->selectAll();
}

void AbstractZelvoItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    const CardStyle row = rowOptions(option, index);
    const QRect rect = row.rect.toRect();
    QStyleOptionFrame frame;
    frame.initFrom(editor);
    frame.rect = rect;
    frame.lineWidth = 0;
    const QRect contents = cardDrawingStyle(row)->subElementRect(QStyle::SE_LineEditContents, &frame, editor);
    const int left = int(rowTextLeft(row)) - (contents.left() - rect.left());
    const int right = int(rowTextRight(row)) - (rect.right() - contents.right());
    editor->setGeometry(rect.adjusted(left, int(rowTextTop(row)), -right, 0));
}
