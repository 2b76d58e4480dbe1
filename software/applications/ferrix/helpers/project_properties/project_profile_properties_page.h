#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "helpers/project_properties/titled_widget_page.h"

class ProjectProfilePropertyModel;
class QLabel;
class QLineEdit;
class QTextEdit;

// The project's name, author and notes, edited in a profile model. The widget knows only
// the model: the project-properties helper commits the model into the open project, the
// new-project helper keeps it in memory until the project is made.
class ProjectProfilePropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    ProjectProfilePropertiesWidget(ProjectProfilePropertyModel* model, QWidget* parent = nullptr);
    ~ProjectProfilePropertiesWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;
    // Every field shows the model's value again, also one the user typed over without
    // handing it to the model (a Cancel drops such text).
    void showModelValues();

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* authorEdit() const { return m_author; }
    QTextEdit* notesEdit() const { return m_notes; }

protected:
    // The notes are handed to the model when the focus leaves them, not on each keystroke.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_authorLabel;
    QLineEdit* m_author;
    QLabel* m_notesLabel;
    QTextEdit* m_notes;
};

// "Describe the project": the profile widget under its title. Return in a field ends the
// edit there and never presses the helper's Finish button.
class ProjectProfilePropertiesPage : public TitledWidgetPage
{
    Q_OBJECT

public:
    // The model outlives the page.
    ProjectProfilePropertiesPage(HelperWidget* helper, ProjectProfilePropertyModel* model);
    ~ProjectProfilePropertiesPage() override;

    void retranslateUi() override;

    ProjectProfilePropertiesWidget* profileWidget() const { return m_widget; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProjectProfilePropertiesPage(HelperWidget* helper, ProjectProfilePropertiesWidget* widget);

    ProjectProfilePropertiesWidget* m_widget;
};
