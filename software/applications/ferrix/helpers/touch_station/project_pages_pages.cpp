/*
 * Builds the helper pages for choosing and renaming project pages and for setting up the Tags
 * page. The pages differ in when an edit takes effect: the selection page updates and stores the
 * working page set on Back or Forward, while the renaming page holds its texts in the line edits
 * until Finish. The tag page mixes both, staging the display mode until Finish but letting tag set
 * ticks reach their model at once, so Cancel has to restore them from a snapshot. Entering the
 * renaming or tag page reloads its fields from the models, which drops leftovers of an earlier
 * visit.
 */
#include "helpers/touch_station/project_pages_pages.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "helpers/touch_station/page_template_models.h"
#include "helpers/touch_station/touch_item_delegates.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "property_models/touch_station_property_model.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace project_pages_pages_detail {

constexpr int SPACER = 12;

// Passing the widget to the constructor installs the layout on it, so callers only add their
// contents.
QVBoxLayout* zeroMarginColumn(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void setUpCardList(QListView* view)
{
    view->setFrameShape(QFrame::NoFrame);
    // Without tracking, the viewport gets mouse moves only while a button is held, and hover
    // feedback needs them all the time.
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
}

} // namespace project_pages_pages_detail

namespace pppd = project_pages_pages_detail;

// --- Project pages ----------------------------------------------------------------------------

SelectProjectPagesPage::SelectProjectPagesPage(HelperWidget* helper, PageModelCoordinator* coordinator)
    : HelperPage(helper),
      m_coordinator(coordinator),
      m_header(new ZelvoHeaderLabel(this)),
      m_view(new QListView(this)),
      m_delegate(new ProjectPageCardDelegate(this)),
      m_renameButton(new CardButton(this)),
      m_filter(new PageTypeFilterModel({Touch::Spaces}, this))
{
    // The filter takes the Spaces row out of this list only; the source model keeps it, and the
    // renaming page still offers a title for it.
    pppd::setUpCardList(m_view);
    setFocusProxy(m_view);
    m_delegate->secondTextRole = ProjectPageTemplatesModel::DescriptionRole;
    m_delegate->card.flags |= CardStyle::DetailedText;
    m_view->setItemDelegate(m_delegate);
    m_filter->setSourceModel(coordinator->projectPagesModel());
    m_view->setModel(m_filter);
    m_renameButton->cardStyle().flags |= CardStyle::DetailedText;

    auto* layout = pppd::zeroMarginColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_renameButton);

    connect(m_delegate, &ProjectPageCardDelegate::settingsClicked, this, &SelectProjectPagesPage::pageSettingsRequested);
    connect(m_renameButton, &CardButton::pressed, this, &SelectProjectPagesPage::renamePagesRequested);
}

bool SelectProjectPagesPage::pageLeft(HelperLeaveReason reason)
{
    // The page set is brought up to date with the project pages before it is stored; in the
    // reverse order the stored set would miss this visit's changes. Other reasons write nothing
    // from here.
    if (reason == HelperLeaveReason::Back || reason == HelperLeaveReason::Forward) {
        m_coordinator->updateProjectPages();
        m_coordinator->storePageSet();
    }
    return true;
}

void SelectProjectPagesPage::updateIcons()
{
    m_delegate->reloadIcons();
    // The delegate is no widget and cannot repaint itself, so the view has to be told to draw the
    // reloaded icons.
    m_view->viewport()->update();
}

void SelectProjectPagesPage::retranslateUi()
{
    m_header->setTitle(tr("Select which project pages are shown"));
    m_header->setSubtitle(tr("Project pages allow wider aspects of the system to be controlled."));
    m_renameButton->setText(tr("Rename pages"));
    m_renameButton->cardStyle().subtitle = tr("Assign custom names to the project pages");
    // The subtitle is written straight into the card style, so the layout is told separately that
    // the button's size hint may have changed.
    m_renameButton->updateGeometry();
}

// --- Renaming ---------------------------------------------------------------------------------

RenameProjectPagesPage::RenameProjectPagesPage(HelperWidget* helper, ProjectPageTemplatesModel* model)
    : HelperPage(helper), m_model(model), m_header(new ZelvoHeaderLabel(this))
{
    for (const Touch::PageTemplateType type : {Touch::Tags, Touch::Schedule, Touch::Spaces})
        m_rows[type] = {new QLabel(this), new QLineEdit(this)};
    auto* layout = pppd::zeroMarginColumn(this);
    layout->addWidget(m_header);
    bool first = true;
    // The map iterates in the order of the enum values, so the order on screen is spelled out
    // here. Three rows get two gaps, as the first has none above it.
    for (const Touch::PageTemplateType type : {Touch::Spaces, Touch::Tags, Touch::Schedule}) {
        if (!first)
            layout->addSpacing(pppd::SPACER);
        first = false;
        layout->addWidget(m_rows[type].first);
        layout->addWidget(m_rows[type].second);
    }
    layout->addStretch(1);
    setFocusProxy(m_rows[Touch::Spaces].second);
}

void RenameProjectPagesPage::pageEntered()
{
    // Refilling on each entry discards text that was typed on a visit left without Finish.
    for (const auto& [type, row] : m_rows)
        row.second->setText(m_model->pageName(type));
}

bool RenameProjectPagesPage::pageLeft(HelperLeaveReason reason)
{
    // Leaving for another reason keeps the typed text out of the model.
    if (reason != HelperLeaveReason::Finish)
        return true;
    for (const auto& [type, row] : m_rows) {
        const QString text = row.second->text();
        // A cleared field hands over an invalid QVariant rather than an empty title. The display
        // role must be named, because setData defaults to the edit role, which the model passes to
        // its items instead of renaming the page.
        m_model->setData(m_model->indexOfPageTemplate(type), text.isEmpty() ? QVariant() : QVariant(text),
                         Qt::DisplayRole);
    }
    return true;
}

void RenameProjectPagesPage::retranslateUi()
{
    m_header->setTitle(tr("Rename project pages"));
    m_header->setSubtitle(tr("When displayed on the device, these pages will be titled with your custom names."));
    for (const auto& [type, row] : m_rows) {
        const QString name = Touch::pageTemplateTypeName(type);
        row.first->setText(tr("What do you want to call the %1 page?").arg(name));
        // The built-in name shows through while the field is empty.
        row.second->setPlaceholderText(name);
    }
    setFinishButtonText(tr("Commit"));
}

// --- Tag settings -----------------------------------------------------------------------------

TagSetViewWidget::TagSetViewWidget(QAbstractItemModel* model, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent),
      m_label(new QLabel(this)),
      m_view(new QListView(this)),
      m_delegate(new TagSetItemDelegate(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_view, 1);
    pppd::setUpCardList(m_view);
    m_delegate->colourRole = Qt::UserRole;
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(model);
    setFocusProxy(m_view);
}

void TagSetViewWidget::retranslateUi()
{
    m_label->setText(tr("Select which tag sets are visible"));
}

TagSettingsPage::TagSettingsPage(HelperWidget* helper, AbstractPropertyModel* propertyModel,
                                 CheckableTagSetProxyModel* tagSets)
    : HelperPage(helper),
      m_propertyModel(propertyModel),
      m_tagSetModel(tagSets),
      m_title(new ZelvoTitleLabel(this)),
      m_label(new QLabel(this)),
      m_displayMode(new ZelvoSegmentedControl(this)),
      m_tagSets(new TagSetViewWidget(tagSets, this))
{
    // The segments start without text; retranslateUi fills them in by index, so both must exist
    // before it runs.
    m_displayMode->addSegment(QString());
    m_displayMode->addSegment(QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_label);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_displayMode);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addSpacing(pppd::SPACER);
    layout->addWidget(m_tagSets, 1);

    showDisplayMode(m_propertyModel->value(TouchStationPropertyModel::TagSetDisplayMode));
    // Keeps the segments in step when the property changes while the page exists, without counting
    // that as a choice made here.
    connect(m_propertyModel, &AbstractPropertyModel::valueChanged, this, [this](int id, const QVariant& value) {
        if (id == TouchStationPropertyModel::TagSetDisplayMode)
            showDisplayMode(value);
    });
    // Since showDisplayMode blocks the control's signals, only a change made through the control
    // itself gets recorded as chosen.
    connect(m_displayMode, &SegmentedControl::currentIndexChanged, this, [this](int index) { m_chosenMode = index; });
}

void TagSettingsPage::pageEntered()
{
    m_chosenMode.reset();
    showDisplayMode(m_propertyModel->value(TouchStationPropertyModel::TagSetDisplayMode));
    // Ticks change the model directly, so the state to return to must be copied before the first
    // one.
    m_enteredHidden = m_tagSetModel->hiddenTagSets();
}

bool TagSettingsPage::pageLeft(HelperLeaveReason reason)
{
    if (reason == HelperLeaveReason::Finish) {
        // With no choice made the property is not written. If the segments show 1 and the user
        // commits without touching them, stations with differing modes keep their own.
        if (m_chosenMode)
            m_propertyModel->setValue(TouchStationPropertyModel::TagSetDisplayMode, *m_chosenMode);
    } else if (reason == HelperLeaveReason::Cancel) {
        // The tag sets were shown or hidden as they were ticked.
        m_tagSetModel->setHiddenTagSets(m_enteredHidden);
        // The segments may still show the abandoned choice, so they go back to the property's
        // value.
        showDisplayMode(m_propertyModel->value(TouchStationPropertyModel::TagSetDisplayMode));
    }
    // Runs for every reason, so a choice not committed is forgotten.
    m_chosenMode.reset();
    return true;
}

void TagSettingsPage::showDisplayMode(const QVariant& value)
{
    // Without the blocker, merely displaying a stored mode would fill m_chosenMode, and Commit
    // would then write it to the stations.
    const QSignalBlocker blocker(m_displayMode);
    // An invalid value selects the first segment, Popover.
    m_displayMode->setCurrentIndex(value.isValid() ? value.toInt() : 0);
}

void TagSettingsPage::retranslateUi()
{
    m_title->setText(tr("Choose options for the Tags page"));
    m_label->setText(tr("Tag set display mode"));
    // The segment index is itself the value written to the property, 0 for Popover and 1 for
    // Paginated, so reordering the segments would change what is stored.
    m_displayMode->setSegmentText(0, tr("Popover"));
    m_displayMode->setSegmentText(1, tr("Paginated"));
    setFinishButtonText(tr("Commit"));
}
