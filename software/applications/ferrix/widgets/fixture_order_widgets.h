#pragma once

#include <map>
#include <memory>

#include <QtCore/QMetaType>
#include <QtGui/QIcon>

#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class FixtureOrderEditor;
class FixturePropertyModel;
class PopoverWidgetAction;
class PropertyRefusals;
class QLabel;
class QSpinBox;
class QToolBar;
class QToolButton;
class ZelvoSegmentedControl;

// How the topology shortcut walks the fixtures from the start corner.
enum class ScanOrder : int
{
    // Rows, turning at the end of each.
    RowsSnake = 0,
    // Columns, turning at the end of each.
    ColumnsSnake = 1,
    // Rows, all in the same direction.
    RowsRaster = 2,
    // Columns, all in the same direction.
    ColumnsRaster = 3,
};
Q_DECLARE_METATYPE(ScanOrder)

// The popover that numbers the fixtures of the ordered space at once from their places on
// the canvas: a start corner, a direction and a first number.
class FixtureOrderShortcutWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit FixtureOrderShortcutWidget(FixtureOrderEditor* editor, QWidget* parent = nullptr);
    ~FixtureOrderShortcutWidget() override;

    void commit();
    void retranslateUi() override;
    void updateIcons();
    void updateScanOrderIcons();

    ZelvoSegmentedControl* cornerControl() const { return m_corner; }
    ZelvoSegmentedControl* scanOrderControl() const { return m_scanOrder; }
    QSpinBox* firstNumberEditor() const { return m_firstNumber; }
    QToolButton* commitButton() const { return m_commit; }
    // The name of the picture each scan-order segment shows, by segment.
    QString scanOrderIconName(int segment) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QIcon fileIcon(const QString& name) const;

    FixtureOrderEditor* m_editor;
    QLabel* m_title;
    QLabel* m_steps[3];
    ZelvoSegmentedControl* m_corner;
    ZelvoSegmentedControl* m_scanOrder;
    QSpinBox* m_firstNumber;
    QToolButton* m_commit;
    std::map<QString, QIcon> m_icons;
    QString m_shownScanIcons[4];
};

// The effect-order mode's tools below the canvas: the topology shortcut popover, then the
// editor's Decrement and Increment.
class FixtureOrderEditorContextWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit FixtureOrderEditorContextWidget(FixtureOrderEditor& editor, QWidget* parent = nullptr);
    ~FixtureOrderEditorContextWidget() override;

    void retranslateUi() override;
    void updateIcons();

    QToolBar* toolBar() const { return m_toolBar; }
    PopoverWidgetAction* shortcutAction() const { return m_shortcutAction; }
    FixtureOrderShortcutWidget* shortcutWidget() const { return m_shortcut; }

protected:
    void changeEvent(QEvent* event) override;

private:
    PopoverWidgetAction* m_shortcutAction;
    // Ours; the action only points at it.
    FixtureOrderShortcutWidget* m_shortcut;
    QToolBar* m_toolBar;
};

// The effect-order mode's properties page: name and number of the selection and its
// effect order, with the mode's Commit and Cancel. An order the box cannot take (emptied, or
// below its range) is put back and said under it; for fixtures of differing orders the box
// is blank and, left blank, changes none of them.
class FixtureOrderWidget : public PropertiesView<TranslatableWidget<QWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    FixtureOrderWidget(FixtureOrderEditor* editor, FixturePropertyModel* model, QWidget* parent = nullptr);
    ~FixtureOrderWidget() override;

    void retranslateUi() override;

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* nameValue() const { return m_name; }
    QLabel* numberValue() const { return m_number; }
    QSpinBox* effectOrderEditor() const { return m_effectOrder; }
    // Why the box shows other than what was typed there; hidden until then.
    QLabel* effectOrderRefusal() const { return m_effectOrderRefusal; }

protected:
    // Escape in the order box gives up what was typed there, as on the pages bound to a
    // property model; with nothing typed it goes on to the window, which leaves the mode.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onValueChanged(int propertyId, const QVariant& value);
    void onFlagsChanged(int propertyId, AbstractPropertyModel::Flags flags);

    FixtureOrderEditor* m_editor;
    FixturePropertyModel* m_model;
    QLabel* m_nameLabel;
    QLabel* m_name;
    QLabel* m_numberLabel;
    QLabel* m_number;
    QLabel* m_effectOrderLabel;
    QSpinBox* m_effectOrder;
    QLabel* m_effectOrderRefusal;
    std::unique_ptr<PropertyRefusals> m_refusals;
};
