/*
 * Binds three text fields to a profile model and sets them on a titled helper page. The two line
 * edits hand their text to the model when editing finishes, the notes when an event filter sees
 * the focus leave. In the other direction updateEditor() puts a model value into the field of its
 * property id, and showModelValues() requests that for all three.
 */
#include "helpers/project_properties/project_profile_properties_page.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>

#include "property_models/project_property_models.h"
#include "widgets/card_styled_widget.h"

// --- ProjectProfilePropertiesWidget -----------------------------------------------------------

ProjectProfilePropertiesWidget::ProjectProfilePropertiesWidget(ProjectProfilePropertyModel* model, QWidget* parent)
    : TranslatableWidget(parent), m_nameLabel(new QLabel(this)), m_name(new QLineEdit(this)),
      m_authorLabel(new QLabel(this)), m_author(new QLineEdit(this)), m_notesLabel(new QLabel(this)),
      m_notes(new QTextEdit(this))
{
    setObjectName(QStringLiteral("projectProfilePropertiesWidget"));
    m_name->setObjectName(QStringLiteral("projectNameEdit"));
    m_author->setObjectName(QStringLiteral("projectAuthorEdit"));
    m_notes->setObjectName(QStringLiteral("projectNotesEdit"));
    // The notes are read back with toPlainText(), so pasted formatting would be displayed and then
    // lost.
    m_notes->setAcceptRichText(false);
    // Tab moves on to the next widget instead of entering a tab character, and that focus change
    // also hands the notes over.
    m_notes->setTabChangesFocus(true);
    // QTextEdit has no editingFinished signal like that of the line edits, so its focus events are
    // watched instead.
    m_notes->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_name);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_authorLabel);
    layout->addWidget(m_author);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_notesLabel);
    layout->addWidget(m_notes, 1);
    setTabOrder(m_name, m_author);
    setTabOrder(m_author, m_notes);
    setFocusProxy(m_name);

    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { setValue(ProjectProfilePropertyModel::ProjectName, m_name->text()); });
    connect(m_author, &QLineEdit::editingFinished, this,
            [this] { setValue(ProjectProfilePropertyModel::Author, m_author->text()); });
    // Comes after the fields are built, because updateEditor() writes straight into them.
    setPropertyModel(model);
    retranslateUi();
}

ProjectProfilePropertiesWidget::~ProjectProfilePropertiesWidget() = default;

bool ProjectProfilePropertiesWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_notes && event->type() == QEvent::FocusOut)
        setValue(ProjectProfilePropertyModel::Notes, m_notes->toPlainText());
    // The event is not consumed here, so the text edit's own handling of the lost focus is not cut
    // off by this step.
    return TranslatableWidget::eventFilter(watched, event);
}

void ProjectProfilePropertiesWidget::updateEditor(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case ProjectProfilePropertyModel::ProjectName:
        updateLineEdit(m_name, value);
        break;
    case ProjectProfilePropertyModel::Author:
        updateLineEdit(m_author, value);
        break;
    case ProjectProfilePropertyModel::Notes:
        updateTextEdit(m_notes, value);
        break;
    default:
        break;
    }
}

void ProjectProfilePropertiesWidget::showModelValues()
{
    // A further property with a field needs its id here as well as a case in updateEditor().
    for (int id : {ProjectProfilePropertyModel::ProjectName, ProjectProfilePropertyModel::Author,
                   ProjectProfilePropertyModel::Notes})
        refreshProperty(id);
}

// The fields do not react to a change of a property's flags.
void ProjectProfilePropertiesWidget::updateEditorState(int, AbstractPropertyModel::Flags) {}

void ProjectProfilePropertiesWidget::retranslateUi()
{
    m_nameLabel->setText(tr("What is the project called?"));
    m_authorLabel->setText(tr("Who is the author?"));
    m_notesLabel->setText(tr("Add any notes here"));
}

// --- ProjectProfilePropertiesPage -------------------------------------------------------------

ProjectProfilePropertiesPage::ProjectProfilePropertiesPage(HelperWidget* helper, ProjectProfilePropertyModel* model)
    : ProjectProfilePropertiesPage(helper, new ProjectProfilePropertiesWidget(model))
{
}

// The base class and m_widget need the same pointer, so the public constructor creates the widget
// and delegates to this one.
ProjectProfilePropertiesPage::ProjectProfilePropertiesPage(HelperWidget* helper, ProjectProfilePropertiesWidget* widget)
    : TitledWidgetPage(helper, widget), m_widget(widget)
{
    setObjectName(QStringLiteral("projectProfilePropertiesPage"));
    retranslateUi();
}

ProjectProfilePropertiesPage::~ProjectProfilePropertiesPage() = default;

void ProjectProfilePropertiesPage::retranslateUi()
{
    setTitle(tr("Describe the project"));
}

void ProjectProfilePropertiesPage::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the one on the keypad. An accepted key event does not travel on to the parent
    // widget, which is how it stays away from the helper.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Other keys, such as Escape, go on to the parent.
    event->ignore();
}
