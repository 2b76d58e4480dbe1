/*
 * Pins down the contract between a property model, the page bound to it and the static helpers
 * that write values into editors. FakeModel and LoggingPage turn the traffic in both directions
 * into records: the edits a page sends to its model, and the hooks a page runs when it is bound,
 * refreshed or signalled. NamedModel, NamePage and ChildEditorPage supply real line edits for the
 * placeholder and focus tests. In the helper tests an invalid QVariant stands for the lack of a
 * common value, and spies on the editors' change signals check that writes stay silent.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <map>

#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/input/segmented_control.h"
#include "korvel_widgets/property/abstract_property_widget.h"

namespace property_widget_test {

// A model of fixed properties that records the edits it is given.
class FakeModel : public AbstractPropertyModel
{
public:
    // Ids missing from flagsById fall back to the base model's flags, so a test lists only the
    // exceptions.
    FakeModel(std::map<int, QVariant> values, std::map<int, Flags> flagsById = {})
        : m_values(std::move(values)), m_flags(std::move(flagsById))
    {
    }

    QVariant value(int id) const override
    {
        const auto found = m_values.find(id);
        return found != m_values.end() ? found->second : QVariant();
    }
    bool setValue(int id, const QVariant& value) override
    {
        // Only recorded: m_values stays as it was, so value() keeps returning the original even
        // after an accepted edit, and no change is announced.
        edits.push_back({id, value});
        return acceptEdits;
    }
    bool offsetValue(int id, const QVariant& offset) override
    {
        adjustments.push_back({id, offset});
        return true;
    }
    Flags flags(int id) const override
    {
        const auto found = m_flags.find(id);
        return found != m_flags.end() ? found->second : AbstractPropertyModel::flags(id);
    }
    QList<int> propertyIds() const override
    {
        QList<int> ids;
        // The map is sorted by id, which fixes the order in which the logs below expect the
        // properties.
        for (const auto& entry : m_values)
            ids.append(entry.first);
        return ids;
    }

    std::vector<std::pair<int, QVariant>> edits;
    std::vector<std::pair<int, QVariant>> adjustments;
    bool acceptEdits = true;

private:
    std::map<int, QVariant> m_values;
    std::map<int, Flags> m_flags;
};

// A page that writes down every call of its hooks.
class LoggingPage : public AbstractPropertyWidget
{
public:
    void updateEditor(int id, const QVariant& value) override
    {
        log.append(QStringLiteral("value %1 %2").arg(id).arg(value.isValid() ? value.toString() : QStringLiteral("-")));
    }
    void updateEditorState(int id, AbstractPropertyModel::Flags flags) override
    {
        log.append(QStringLiteral("flags %1 %2").arg(id).arg(int(flags)));
    }
    void propertyModelChanged(AbstractPropertyModel* previous, AbstractPropertyModel* current) override
    {
        log.append(QStringLiteral("model %1 %2").arg(previous ? previous->objectName() : QStringLiteral("-"),
                                                     current ? current->objectName() : QStringLiteral("-")));
    }

    QStringList log;
};

TEST(AbstractPropertyWidget, BaseModelHasNoValuesAndEveryPropertyShownAndEnabled)
{
    AbstractPropertyModel model;
    EXPECT_TRUE(model.title().isEmpty());
    EXPECT_FALSE(model.value(1).isValid());
    EXPECT_FALSE(model.setValue(1, 2));
    EXPECT_FALSE(model.offsetValue(1, 2));
    EXPECT_EQ(int(model.flags(1)), 3);
    EXPECT_EQ(model.action(0), nullptr);
    EXPECT_TRUE(model.propertyIds().isEmpty());
    model.retranslate();

    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    // The notify calls take only an id and read what they announce from the model itself, here an
    // invalid value and flags of 3 (Enabled 1 plus Visible 2).
    model.notifyValueChanged(4);
    model.notifyFlagsChanged(4);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][0].toInt(), 4);
    EXPECT_FALSE(values[0][1].value<QVariant>().isValid());
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(int(flags[0][1].value<AbstractPropertyModel::Flags>()), 3);
}

TEST(AbstractPropertyWidget, FlagBitsAndTheSignalsAsTheOnlyMetaMethods)
{
    // Written as numbers so that renumbering a flag fails here, even if every use by name would
    // still agree.
    EXPECT_EQ(int(AbstractPropertyModel::Enabled), 0x1);
    EXPECT_EQ(int(AbstractPropertyModel::Visible), 0x2);
    EXPECT_EQ(int(AbstractPropertyModel::Placeholder), 0x100);
    EXPECT_EQ(int(AbstractPropertyModel::FirmwareMismatch), 0x1000);

    const QMetaObject& meta = AbstractPropertyModel::staticMetaObject;
    EXPECT_STREQ(meta.className(), "AbstractPropertyModel");
    QStringList own;
    // Starting at methodOffset() leaves out inherited methods. The exact list makes the test fail
    // for an added slot or invokable as well as for a changed signal signature or order.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        own.append(QString::fromLatin1(meta.method(i).methodSignature()));
    EXPECT_EQ(own, (QStringList{"valueChanged(int,QVariant)", "flagsChanged(int,AbstractPropertyModel::Flags)"}));
}

// A model whose announcements come from notifyValueChanged, with a Placeholder name.
class NamedModel : public AbstractPropertyModel
{
public:
    QVariant value(int) const override { return name; }
    Flags flags(int id) const override
    {
        return placeholder ? AbstractPropertyModel::flags(id) | Placeholder : AbstractPropertyModel::flags(id);
    }
    QList<int> propertyIds() const override { return {0}; }

    QString name;
    bool placeholder = false;
};

// Reads the flags again while showing the value, as a name page does.
class NamePage : public AbstractPropertyWidget
{
public:
    NamePage() : edit(this) {}
    // propertyFlags() supplies the model's current flags, so a value update picks up a changed
    // Placeholder bit without a flagsChanged signal.
    void updateEditor(int id, const QVariant& value) override { updateLineEdit(&edit, value, propertyFlags(id)); }
    void updateEditorState(int, AbstractPropertyModel::Flags flags) override
    {
        edit.setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        edit.setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    }
    QLineEdit edit;
};

// A page whose editor is a child it does not hold by value, as most pages are built.
class ChildEditorPage : public AbstractPropertyWidget
{
public:
    // As a child rather than a member, the edit still exists when this class's own part of the
    // page has been destroyed.
    ChildEditorPage() : edit(new QLineEdit(this)) {}
    void updateEditor(int, const QVariant&) override {}
    void updateEditorState(int, AbstractPropertyModel::Flags) override {}
    QLineEdit* edit;
};

// Destroying a shown page takes the focus from its editor inside QWidget's destructor; the
// editing-finished signal would then reach handlers of a page that is already gone.
TEST(AbstractPropertyWidget, APageBeingDestroyedSendsNothingFromItsFocusedEditor)
{
    int finished = 0;
    auto* page = new ChildEditorPage;
    // No context object is given, so the connection lasts as long as the edit and would count a
    // signal sent during the page's destruction.
    QObject::connect(page->edit, &QLineEdit::editingFinished, [&finished] { ++finished; });
    page->show();
    page->activateWindow();
    // Focus needs an active window. Without these assertions the edit could lack focus, and the
    // count of 0 would hold without testing anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    page->edit->setFocus();
    ASSERT_TRUE(page->edit->hasFocus());
    delete page;
    EXPECT_EQ(finished, 0);
}

TEST(AbstractPropertyWidget, APlaceholderValueIsShownAsPlaceholderTextAndUnbindingHidesAndDisables)
{
    NamedModel model;
    model.name = QStringLiteral("Fixture 3");
    model.placeholder = true;
    NamePage page;
    // isVisible() is true only when the parents are shown too, so the page must be open for the
    // checks below.
    page.show();
    page.setPropertyModel(&model);
    EXPECT_TRUE(page.edit.text().isEmpty());
    EXPECT_EQ(page.edit.placeholderText(), QStringLiteral("Fixture 3"));

    // Only the value is announced; the page reads the Placeholder bit itself.
    model.name = QStringLiteral("Stage left");
    model.placeholder = false;
    model.notifyValueChanged(0);
    EXPECT_EQ(page.edit.text(), QStringLiteral("Stage left"));
    EXPECT_TRUE(page.edit.placeholderText().isEmpty()) << "the old suggestion does not linger";
    EXPECT_TRUE(page.edit.isVisible());
    EXPECT_TRUE(page.edit.isEnabled());

    // Unbinding passes an invalid value and empty flags to the hooks, which clears, hides and
    // disables the edit.
    page.setPropertyModel(nullptr);
    EXPECT_TRUE(page.edit.text().isEmpty());
    EXPECT_FALSE(page.edit.isVisible());
    EXPECT_FALSE(page.edit.isEnabled());
}

TEST(AbstractPropertyWidget, RebindingResetsTheOldPropertiesThenShowsTheNewOnes)
{
    FakeModel a({{1, 10}, {2, QStringLiteral("x")}});
    a.setObjectName(QStringLiteral("A"));
    FakeModel b({{3, 30}}, {{3, AbstractPropertyModel::Visible}});
    b.setObjectName(QStringLiteral("B"));
    LoggingPage page;
    page.setPropertyModel(&a);
    // Each property gets its value and then its flags, in id order; the hook for the model change
    // comes last, once the editors are filled.
    EXPECT_EQ(page.log, (QStringList{"value 1 10", "flags 1 3", "value 2 x", "flags 2 3", "model - A"}));

    page.log.clear();
    page.setPropertyModel(&a);
    EXPECT_TRUE(page.log.isEmpty());
    // The model still holds 10, so seeing 11 shows that the page uses the value carried by the
    // signal.
    emit a.valueChanged(1, 11);
    EXPECT_EQ(page.log, (QStringList{"value 1 11"}));

    page.log.clear();
    page.setPropertyModel(&b);
    // First the ids of A are reset with no value and flags 0, then those of B are filled; 3 is
    // visible but not enabled, hence flags 2.
    EXPECT_EQ(page.log, (QStringList{"value 1 -", "flags 1 0", "value 2 -", "flags 2 0", "value 3 30", "flags 3 2", "model A B"}));
    page.log.clear();
    emit a.valueChanged(1, 12);
    emit b.flagsChanged(3, AbstractPropertyModel::Enabled);
    EXPECT_EQ(page.log, (QStringList{"flags 3 1"}));

    page.log.clear();
    page.setPropertyModel(nullptr);
    EXPECT_EQ(page.log, (QStringList{"value 3 -", "flags 3 0", "model B -"}));
}

TEST(AbstractPropertyWidget, EditsGoToTheBoundModelOnly)
{
    LoggingPage page;
    EXPECT_FALSE(page.setValue(1, 5));
    EXPECT_FALSE(page.adjustModelValue(1, 5));
    page.refreshProperty(1);
    EXPECT_TRUE(page.log.isEmpty());

    // On the heap because the test deletes it while the page is still bound.
    auto* model = new FakeModel(std::map<int, QVariant>{{1, 10}});
    page.setPropertyModel(model);
    EXPECT_TRUE(page.setValue(1, 5));
    EXPECT_TRUE(page.adjustModelValue(1, -2));
    ASSERT_EQ(model->edits.size(), 1u);
    EXPECT_EQ(model->edits[0].second, QVariant(5));
    ASSERT_EQ(model->adjustments.size(), 1u);
    EXPECT_EQ(model->adjustments[0].second, QVariant(-2));

    model->acceptEdits = false;
    page.log.clear();
    // A refused edit returns false and runs no hook by itself. The explicit refresh then yields
    // 10, since FakeModel did not store the accepted 5 either, and it brings the value without the
    // flags.
    EXPECT_FALSE(page.setValue(1, 7));
    page.refreshProperty(1);
    EXPECT_EQ(page.log, (QStringList{"value 1 10"}));

    // A model that goes away unbinds the page without touching the editors.
    delete model;
    page.log.clear();
    EXPECT_EQ(page.propertyModel(), nullptr);
    EXPECT_FALSE(page.setValue(1, 5));
    EXPECT_TRUE(page.log.isEmpty());
}

TEST(AbstractPropertyWidget, UpdatesNeverEchoAndKeepABlockedEditorBlocked)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("a"), 1);
    combo.addItem(QStringLiteral("b"), 2);
    // Created after the items, because adding the first one moves the index from -1 to 0 and
    // emits.
    QSignalSpy comboSpy(&combo, &QComboBox::currentIndexChanged);
    AbstractPropertyWidget::updateComboBox(&combo, 2);
    EXPECT_EQ(combo.currentIndex(), 1);
    // No item carries 9, so the selection is cleared rather than left on the previous item.
    AbstractPropertyWidget::updateComboBox(&combo, 9);
    EXPECT_EQ(combo.currentIndex(), -1);
    AbstractPropertyWidget::updateComboBox(&combo, 1);
    AbstractPropertyWidget::updateComboBox(&combo, QVariant());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(comboSpy.count(), 0);

    QLineEdit edit;
    // A helper has to restore the earlier blocking state; plainly unblocking afterwards would
    // break a caller that had blocked the edit.
    edit.blockSignals(true);
    AbstractPropertyWidget::updateLineEdit(&edit, QStringLiteral("name"));
    EXPECT_TRUE(edit.signalsBlocked());
    EXPECT_EQ(edit.text(), QStringLiteral("name"));
    edit.blockSignals(false);
    QSignalSpy editSpy(&edit, &QLineEdit::textChanged);
    AbstractPropertyWidget::updateLineEdit(&edit, QVariant());
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_FALSE(edit.signalsBlocked());
    EXPECT_EQ(editSpy.count(), 0);
    // A name longer than the field shows from its start.
    AbstractPropertyWidget::updateLineEdit(&edit, QStringLiteral("Ground floor north-east conference suite downlights"));
    // setText() leaves the cursor at the end, which would scroll to the tail of a long name.
    EXPECT_EQ(edit.cursorPosition(), 0);

    // A secret is masked, never a placeholder, and stays masked.
    QLineEdit secret;
    const AbstractPropertyModel::Flags secretFlags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible |
                                                   AbstractPropertyModel::Secret | AbstractPropertyModel::Placeholder);
    // Secret takes precedence over Placeholder: the value goes in as masked text and the
    // placeholder stays empty.
    AbstractPropertyWidget::updateLineEdit(&secret, QStringLiteral("hunter2"), secretFlags);
    EXPECT_EQ(secret.echoMode(), QLineEdit::Password);
    EXPECT_EQ(secret.text(), QStringLiteral("hunter2"));
    EXPECT_TRUE(secret.placeholderText().isEmpty());
    // This call passes no flags, and the password mode set before has to survive it.
    AbstractPropertyWidget::updateLineEdit(&secret, QStringLiteral("hunter3"));
    EXPECT_EQ(secret.echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit.echoMode(), QLineEdit::Normal) << "only a secret is masked";

    QTextEdit text;
    AbstractPropertyWidget::updateTextEdit(&text, QStringLiteral("notes"));
    EXPECT_EQ(text.toPlainText(), QStringLiteral("notes"));
    AbstractPropertyWidget::updateTextEdit(&text, QVariant());
    EXPECT_TRUE(text.toPlainText().isEmpty());
}

TEST(AbstractPropertyWidget, CheckBoxShowsMixedValuesAsPartialOnlyUntilAValueArrives)
{
    QCheckBox box;
    QSignalSpy spy(&box, &QCheckBox::stateChanged);
    AbstractPropertyWidget::updateCheckBox(&box, QVariant());
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    AbstractPropertyWidget::updateCheckBox(&box, true);
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_FALSE(box.isTristate());
    // Two clicks are the telling number: a box left tristate would go from Checked (2) to
    // Unchecked (0) and then to PartiallyChecked (1). Here they end on Checked, and they alone
    // account for the two signals.
    box.click();
    box.click();
    EXPECT_NE(box.checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(spy.count(), 2);

    QPushButton button;
    AbstractPropertyWidget::updateCheckableButton(&button, true);
    EXPECT_FALSE(button.isChecked());
    button.setCheckable(true);
    AbstractPropertyWidget::updateCheckableButton(&button, true);
    EXPECT_TRUE(button.isChecked());
    // Unlike a check box, a button has no partial state; an invalid value leaves it as it was.
    AbstractPropertyWidget::updateCheckableButton(&button, QVariant());
    EXPECT_TRUE(button.isChecked());
}

TEST(AbstractPropertyWidget, SpinBoxesShowMixedValuesEmpty)
{
    QSpinBox plain;
    plain.setRange(3, 50);
    AbstractPropertyWidget::updateSpinBox(&plain, 20);
    EXPECT_EQ(plain.value(), 20);
    // The value falls to the minimum, 3, while the text is blank, so value() alone cannot tell a
    // mixed state from a real 3.
    AbstractPropertyWidget::updateSpinBox(&plain, QVariant());
    EXPECT_EQ(plain.value(), 3);
    EXPECT_TRUE(plain.text().isEmpty());

    DeltaSpinBox delta;
    delta.setRange(0, 100);
    QSignalSpy deltaSpy(&delta, &QSpinBox::valueChanged);
    // A DeltaSpinBox answers a missing value with its delta mode, which the next real value ends.
    AbstractPropertyWidget::updateIntSpinBox(&delta, QVariant());
    EXPECT_TRUE(delta.isDeltaMode());
    AbstractPropertyWidget::updateIntSpinBox(&delta, 42);
    EXPECT_FALSE(delta.isDeltaMode());
    EXPECT_EQ(delta.text(), QStringLiteral("42"));
    EXPECT_EQ(deltaSpy.count(), 0);

    auto strategy = std::make_shared<Korvel::LengthStrategy>();
    strategy->setUnit(Korvel::LengthUnit::Millimeters);
    LengthSpinBox length(strategy);
    length.setRange(0, 10000);
    QSignalSpy lengthSpy(&length, &LengthSpinBox::valueChanged);
    AbstractPropertyWidget::updateLengthSpinBox(&length, 2500);
    EXPECT_EQ(length.value(), 2500);
    AbstractPropertyWidget::updateLengthSpinBox(&length, QVariant());
    EXPECT_TRUE(length.spinBox()->isCleared());
    EXPECT_EQ(lengthSpy.count(), 0);
}

TEST(AbstractPropertyWidget, SegmentedControlFindsTheSegmentByData)
{
    SegmentedControl control;
    control.addSegment(QStringLiteral("Off"), 0);
    control.addSegment(QStringLiteral("On"), 1);
    QSignalSpy spy(&control, &SegmentedControl::currentIndexChanged);
    AbstractPropertyWidget::updateSegmentedControl(&control, 1);
    EXPECT_EQ(control.currentIndex(), 1);
    // An unknown value deselects; the 0 written afterwards gives the invalid value something to
    // clear.
    AbstractPropertyWidget::updateSegmentedControl(&control, 5);
    EXPECT_EQ(control.currentIndex(), -1);
    AbstractPropertyWidget::updateSegmentedControl(&control, 0);
    AbstractPropertyWidget::updateSegmentedControl(&control, QVariant());
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_EQ(spy.count(), 0);
}

TEST(AbstractPropertyWidget, TimeEditTakesDurationsAndNumbersAndClearsOtherwise)
{
    NaturalTimeEditWidget edit;
    QSignalSpy spy(&edit, &NaturalTimeEditWidget::timeChanged);
    struct Row
    {
        QVariant value;
        millisecs time;
        const char* checks;
    };
    // 3000 hours are 10,800,000,000 ms, more than a 32-bit int holds (2,147,483,647, about 596
    // hours). The int64_t operand keeps the product itself from overflowing, and the rows built
    // from it fail if the helper narrows the value.
    const millisecs longTime = int64_t{3000} * 3600000;
    const Row rows[] = {
        {QVariant::fromValue(std::chrono::milliseconds(65000)), 65000, "a duration"},
        {QVariant(90000), 90000, "an int"},
        {QVariant::fromValue(std::chrono::milliseconds(longTime)), longTime, "a duration past 596 hours"},
        {QVariant(qlonglong(longTime)), longTime, "a 64-bit number past 596 hours"},
        {QVariant(QPoint(1, 2)), NaturalTimeEditWidget::NoTime, "a type that is no time clears"},
        {QVariant(), NaturalTimeEditWidget::NoTime, "no value clears"},
    };
    // One edit serves all rows in order, so the QPoint row has to clear the time left by the row
    // before it.
    for (const Row& row : rows) {
        AbstractPropertyWidget::updateNaturalTimeEdit(&edit, row.value);
        EXPECT_EQ(edit.time(), row.time) << row.checks;
    }
    EXPECT_TRUE(edit.text().isEmpty());
    AbstractPropertyWidget::updateNaturalTimeEdit(&edit, QVariant::fromValue(std::chrono::milliseconds(longTime)));
    // Hours run on past 24 instead of turning into days.
    EXPECT_EQ(edit.text(), QStringLiteral("3000:00:00.00"));
    EXPECT_EQ(spy.count(), 0);
}

} // namespace property_widget_test
