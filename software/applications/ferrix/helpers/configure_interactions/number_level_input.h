#pragma once

#include <memory>

#include <QtCore/QIdentityProxyModel>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSpinBox>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/overlay/zelvo_overlay_dialog.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"

class QDialogButtonBox;
class QLabel;
class SpinBoxRefusal;
class SceneNumberTransformDefinition;
class TagFractionTransformDefinition;
class ZelvoHeaderLabel;

// Where setValue leaves the text cursor of an input dialog's field.
enum class InputCursorMode
{
    SelectAll = 0,
    Start = 1,
    End = 2,
};

// The base of the two overlay input dialogs: a header over a spin box over Ok and Cancel.
// Ok with an empty field keeps the dialog open with the focus in the field; so does Ok or
// Return while the field shows no number of its range, or just refused a key past it, and a
// note under the field says which numbers there are.
class ValueInputDialog : public TranslatableWidget<ZelvoOverlayDialog, Ui::NoForm>
{
    Q_OBJECT

public:
    void setSubtitle(const QString& subtitle);
    void accept() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QDialogButtonBox* buttons() const { return m_buttons; }
    QLabel* refusalLabel() const { return m_refusal; }

protected:
    ValueInputDialog(QAbstractSpinBox* spinBox, QWidget* host);
    void placeCursor(InputCursorMode mode);
    // The field's text without prefix and suffix.
    QString fieldText() const;
    // The result of Ok.
    virtual QVariant value() const = 0;
    // Which numbers the field takes, said under it.
    virtual QString rangeText() const = 0;

    ZelvoHeaderLabel* m_header;

private:
    QAbstractSpinBox* m_field;
    QLabel* m_refusal;
    SpinBoxRefusal* m_check;
    QDialogButtonBox* m_buttons;
};

// Asks for a whole number within a range; Ok gives it as an unsigned integer.
class NumberInputDialog : public ValueInputDialog
{
    Q_OBJECT

public:
    // Clearing leaves no text, so that Ok asks for a number first.
    class SpinBox : public QSpinBox
    {
    public:
        using QSpinBox::QSpinBox;
        void clear() override;
    };

    explicit NumberInputDialog(QWidget* host);

    void setRange(int minimum, int maximum);
    void setValue(int value, InputCursorMode mode = InputCursorMode::SelectAll);
    void clear();
    void retranslateUi() override;

    SpinBox* spinBox() const { return m_spinBox; }

protected:
    QVariant value() const override;
    QString rangeText() const override;

private:
    SpinBox* m_spinBox;
};

// Asks for a level in percent, 0 to 100; Ok gives it as a fraction 0 to 1.
class FractionInputDialog : public ValueInputDialog
{
    Q_OBJECT

public:
    class PercentSpinBox : public QDoubleSpinBox
    {
    public:
        explicit PercentSpinBox(QWidget* parent = nullptr);
        void clear() override;
    };

    explicit FractionInputDialog(QWidget* host);

    // A fraction, shown as percent.
    void setValue(double level, InputCursorMode mode = InputCursorMode::SelectAll);
    void clear();
    void retranslateUi() override;

    PercentSpinBox* spinBox() const { return m_spinBox; }

protected:
    QVariant value() const override;
    QString rangeText() const override;

private:
    PercentSpinBox* m_spinBox;
};

// A scene list (scene id at Qt::UserRole + 1) with each scene's number of the definition at
// ValueRole; writing ValueRole assigns (a number) or removes (an invalid value) it.
class SceneNumberProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int ValueRole = Qt::UserRole + 2;

    using QIdentityProxyModel::QIdentityProxyModel;

    void setDefinition(std::shared_ptr<SceneNumberTransformDefinition> definition);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::shared_ptr<SceneNumberTransformDefinition> m_definition;
};

// A tag tree (tag id at Qt::UserRole) with each tag's level of the definition at ValueRole.
class TagFractionProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int ValueRole = Qt::UserRole + 2;

    using QIdentityProxyModel::QIdentityProxyModel;

    void setDefinition(std::shared_ptr<TagFractionTransformDefinition> definition);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::shared_ptr<TagFractionTransformDefinition> m_definition;
};

// A scene card with its number, or "Unassigned", as second text.
class SceneNumberItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit SceneNumberItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// A tag card with its level in percent, or "Unassigned", as second text.
class TagFractionItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit TagFractionItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};
