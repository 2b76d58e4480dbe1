/*
 * Checks that a PropertiesView keeps its leading and trailing actions in the order they were
 * added, leaves their ownership alone and passes model values on to its editors. A NameModel owns
 * four actions and two fixed values; a NamePage binds to it and shows each value in a line edit
 * picked by property id. wrap() then plays the host that places actions, header and page in one
 * frame. Two smaller pages cover other base widgets and an overridden header.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

namespace properties_view_test {
namespace {

// The actions' owner, as a property model is for a real page.
class NameModel : public AbstractPropertyModel
{
public:
    // NamePage uses these numbers as positions in its editor list, so they have to start at 0 and
    // have no gaps.
    enum Property
    {
        Name = 0,
        Notes = 1,
    };

    NameModel()
    {
        // Pages and tests pick the actions by position: 0 is Add, 1 Delete, 2 Edit... and 3 Help.
        // The model is their parent, so they go when it does.
        for (const char* text : {"Add", "Delete", "Edit...", "Help"})
            actions.push_back(new QAction(QString::fromLatin1(text), this));
    }

    QVariant value(int propertyId) const override
    {
        switch (propertyId) {
        case Name:
            return QStringLiteral("Fixture 12");
        case Notes:
            return QStringLiteral("Above the stage door");
        default:
            return {};
        }
    }
    // Placeholder makes the value of Name appear as placeholder text while the editor's own text
    // stays empty. Notes keeps the default flags and shows its value as text.
    Flags flags(int propertyId) const override
    {
        return propertyId == Name ? AbstractPropertyModel::flags(propertyId) | Placeholder
                                  : AbstractPropertyModel::flags(propertyId);
    }
    QList<int> propertyIds() const override { return {Name, Notes}; }

    std::vector<QAction*> actions;
};

class NamePage : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
public:
    explicit NamePage(NameModel& model)
    {
        auto* form = new QFormLayout(this);
        form->addRow(new QLabel(QStringLiteral("Name")), &m_name);
        form->addRow(new QLabel(QStringLiteral("Notes")), &m_notes);
        // Same order as NameModel::Property, and filled before the model is bound below: an update
        // arriving while the list was empty would find no editor and be dropped.
        m_editors = {&m_name, &m_notes};
        addLeadingAction(model.actions[0]);
        addLeadingAction(model.actions[1]);
        // Help goes in before Edit..., the reverse of the model's order, so a list that followed
        // the model instead of the calls would fail the comparison.
        addTrailingAction(model.actions[3]);
        addTrailingAction(model.actions[2]);
        setPropertyModel(&model);
    }

    void updateEditor(int propertyId, const QVariant& value) override
    {
        if (QLineEdit* editor = editorOf(propertyId))
            updateLineEdit(editor, value, propertyFlags(propertyId));
    }
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override
    {
        if (QLineEdit* editor = editorOf(propertyId)) {
            editor->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
            editor->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        }
    }

    QLineEdit* editorOf(int propertyId) const
    {
        // The sign is tested before the cast to size_t. Ids past the end give nullptr, which both
        // update methods take as nothing to do.
        return propertyId >= 0 && propertyId < int(m_editors.size()) ? m_editors[size_t(propertyId)] : nullptr;
    }

private:
    // Children of the page; as members they go before its other children.
    QLineEdit m_name;
    QLineEdit m_notes;
    std::vector<QLineEdit*> m_editors;
};

class PlainPage : public PropertiesView<QWidget>
{
public:
    explicit PlainPage(QAction* action) { addTrailingAction(action); }
};

// headerWidget() makes a new label without a parent on each call, so the caller has to delete what
// it gets.
class HeaderPage : public PropertiesView<TranslatableWidget<QWidget, Ui::NoForm>>
{
public:
    QWidget* headerWidget() override { return new QLabel(QStringLiteral("Header")); }
};

// What the panel's container does with a page: the leading actions from the left, the
// trailing ones from the right, the first trailing one at the far right.
std::unique_ptr<QWidget> wrap(NamePage& page)
{
    auto frame = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(frame.get());
    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* action : page.leadingActions())
        bar->addAction(action);
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    const QList<QAction*>& trailing = page.trailingActions();
    // Walked backwards: the list {Help, Edit...} enters the bar as Edit..., Help, which leaves
    // Help at the far right.
    for (auto it = trailing.rbegin(); it != trailing.rend(); ++it)
        bar->addAction(*it);
    layout->addWidget(bar);
    if (QWidget* header = page.headerWidget())
        layout->addWidget(header);
    // The layout makes the page a child of the frame. Deleting the frame deletes the page, which
    // must therefore come from new.
    layout->addWidget(&page);
    layout->addStretch();
    return frame;
}

TEST(PropertiesView, ThePageListsItsActionsInOrderAndTakesTheirShortcuts)
{
    NameModel model;
    auto* page = new NamePage(model);
    EXPECT_EQ(page->leadingActions(), (QList<QAction*>{model.actions[0], model.actions[1]}));
    EXPECT_EQ(page->trailingActions(), (QList<QAction*>{model.actions[3], model.actions[2]}));
    for (QAction* action : model.actions)
        EXPECT_TRUE(page->actions().contains(action)) << action->text().toStdString();
    EXPECT_EQ(page->headerWidget(), nullptr);

    std::unique_ptr<QWidget> frame = wrap(*page);
    frame->resize(360, 140);
    // isVisible() is false for a widget in a hidden window, so the check after unbinding only
    // means something once the frame is shown.
    frame->show();
    EXPECT_TRUE(page->editorOf(NameModel::Name)->text().isEmpty());
    EXPECT_EQ(page->editorOf(NameModel::Name)->placeholderText(), QStringLiteral("Fixture 12"));
    EXPECT_EQ(page->editorOf(NameModel::Notes)->text(), QStringLiteral("Above the stage door"));
    const QImage picture = frame->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // For review by eye, as the widget framework's pictures are.
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("properties_view.png")));

    // Unbinding hides and disables every editor of the model.
    page->setPropertyModel(nullptr);
    for (int id : model.propertyIds()) {
        EXPECT_FALSE(page->editorOf(id)->isVisible()) << id;
        EXPECT_FALSE(page->editorOf(id)->isEnabled()) << id;
        EXPECT_TRUE(page->editorOf(id)->text().isEmpty()) << id;
    }

    // The page only referred to the actions.
    frame.reset();
    // Toolbar and page, which both held these actions, are deleted by now; the unchanged parent
    // shows that neither took them over.
    for (QAction* action : model.actions)
        EXPECT_EQ(action->parent(), &model);
}

TEST(PropertiesView, EveryBaseTakesTheListsAndTheHeaderHook)
{
    // Declared outside the block so that it can still be read after the page is destroyed.
    QAction action(QStringLiteral("Beacon"));
    {
        PlainPage plain(&action);
        EXPECT_TRUE(plain.leadingActions().isEmpty());
        EXPECT_EQ(plain.trailingActions(), QList<QAction*>{&action});
        EXPECT_EQ(plain.headerWidget(), nullptr);
    }
    EXPECT_EQ(action.text(), QStringLiteral("Beacon")) << "outlives the page";

    HeaderPage page;
    std::unique_ptr<QWidget> header(page.headerWidget());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->parent(), nullptr) << "the caller owns it";
}

} // namespace
} // namespace properties_view_test
