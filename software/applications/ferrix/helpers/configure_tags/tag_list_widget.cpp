#include "helpers/configure_tags/tag_list_widget.h"

#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtWidgets/QListView>

#include "appengine/flavour_definition.h"
#include "appengine/rotary_dial_properties.h"
#include "appengine/usage_tracker.h"
#include "appengine/services/workspace_services.h"
#include "archive/typed_access.h"
#include "commands/tag_deletion_commands.h"
#include "core/calendar_texts.h"
#include "helpers/configure_tags/tag_property_commands.h"
#include "helpers/configure_tags/translated_text.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/zelvo_application_models.h"
#include "naming/object_names.h"
#include "ru_dev/models/tag_model.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "widgets/action_texts.h"
#include "widgets/style/card_style.h"

namespace tag_list_widget_detail {

constexpr int TAG_CAPACITY = 800;

QString listText(const char* text)
{
    return ConfigureTagsTexts::translated("TagProxyModel", text);
}

uint32_t rowArray(const QModelIndex& index)
{
    return index.data(TagModel::ArrayIdRole).toUInt();
}

Archive::ObjectId rowId(const QModelIndex& index)
{
    return Archive::ObjectId(index.data(TagModel::ObjectIdRole).toInt());
}

QString offsetText(int minutes)
{
    return QStringLiteral("%1%2%3")
        .arg(minutes > 0 ? QStringLiteral(" + ") : QStringLiteral(" - "))
        .arg(std::abs(minutes))
        .arg(listText("min"));
}

} // namespace tag_list_widget_detail

using namespace tag_list_widget_detail;

// --- TagProxyModel -----------------------------------------------------------------------------

TagProxyModel::TagProxyModel(TagModel* tagModel, UndoManager* undoManager, const FlavourDefinition& flavour,
                             QObject* parent)
    : QSortFilterProxyModel(parent), m_tagModel(tagModel), m_undoManager(undoManager), m_flavour(flavour)
{
    QSortFilterProxyModel::setSourceModel(tagModel);
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

bool TagProxyModel::isTagRow(const QModelIndex& index) const
{
    return index.isValid() && index.parent().isValid();
}

Qt::ItemFlags TagProxyModel::flags(const QModelIndex& index) const
{
    if (!isTagRow(index))
        return Qt::NoItemFlags;
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TagProxyModel::data(const QModelIndex& index, int role) const
{
    if (!isTagRow(index))
        return {};
    // The source's ids: this model has none for tag-set rows.
    const Archive::ObjectId tagId = rowId(mapToSource(index));
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index);
    case Qt::EditRole: {
        bool usedDefault = false;
        const QString name = ObjectNames::tagName(tagId, &usedDefault);
        return usedDefault ? QVariant() : QVariant(name);
    }
    case SubtitleRole: {
        const QString text = subtitle(tagId, rowId(mapToSource(index.parent())));
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    default:
        return QSortFilterProxyModel::data(index, role);
    }
}

QString TagProxyModel::displayText(const QModelIndex& index) const
{
    const auto tag = Archive::get<Tag>(rowId(mapToSource(index)));
    const QString number = tag ? QString::number(tag->userObjectId.number()) : QString();
    return number + QStringLiteral(": ") + QSortFilterProxyModel::data(index, Qt::DisplayRole).toString();
}

QString TagProxyModel::subtitle(Archive::ObjectId tagId, Archive::ObjectId tagSetId) const
{
    const auto tagSet = Archive::get<TagSet>(tagSetId);
    if (!tagSet)
        return {};
    switch (tagSet->type()) {
    case TagSet::Type::TwentyFourHourRhythm: {
        const auto tag = Archive::get<AstroOrActualTimeTag>(tagId);
        if (!tag)
            return {};
        if (!tag->isAstro())
            return QLocale::system().toString(tag->actualTime(), QLocale::ShortFormat);
        const QString name = astronomicalEventName(tag->astronomicalEvent);
        return tag->astroOffset() == 0 ? name : name + offsetText(tag->astroOffset());
    }
    case TagSet::Type::TypeOfDay: {
        const auto tag = Archive::get<DaysOfWeekTag>(tagId);
        if (!tag)
            return {};
        QStringList days;
        for (int day = 0; day < 7; ++day)
            if (tag->hasDay(day))
                days << dayAbbreviations(day);
        return days.join(QStringLiteral(", "));
    }
    case TagSet::Type::Season: {
        const auto tag = Archive::get<AnnualEventTag>(tagId);
        if (!tag)
            return {};
        const QDate next = tag->nextDate();
        return listText("Next") + QStringLiteral(": ") +
               (next.isValid() ? next.toString(QStringLiteral("dd MMMM yyyy")) : QString());
    }
    case TagSet::Type::RotaryDial: {
        const auto found = std::find(tagSet->tags.begin(), tagSet->tags.end(), tagId);
        if (found == tagSet->tags.end())
            return {};
        const int position = int(found - tagSet->tags.begin());
        const RotaryDialProperties& dial = m_flavour.rotaryDialProperties();
        return position == 0 ? dial.runLabel() : dial.programLabel(position - 1);
    }
    case TagSet::Type::Custom: {
        const auto owner = Archive::get<TagSet>(Archive::ObjectId(UsageTracker::tagSetOfTag(int32_t(tagId))));
        return owner && owner->defaultTag() == tagId ? listText("Default") : QString();
    }
    default:
        return {};
    }
}

bool TagProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isTagRow(index) || role != Qt::EditRole || !m_undoManager)
        return false;
    const Archive::ObjectId tagId = rowId(mapToSource(index));
    const QString text = value.toString();
    if (text == ObjectNames::tagName(tagId))
        return false;
    return m_undoManager->push(TagPropertyCommands::tagName(tagId, text));
}

bool TagProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (rowArray(row) != Tag::ARRAY_ID)
        return true;
    const auto tagSet = Archive::get<TagSet>(rowId(sourceParent));
    if (!tagSet)
        return true;
    return !(tagSet->defaultTag() == rowId(row) && !tagSet->showsDefaultTag());
}

bool TagProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (rowArray(left) != Tag::ARRAY_ID)
        return QSortFilterProxyModel::lessThan(left, right);
    const auto a = Archive::get<Tag>(rowId(left));
    const auto b = Archive::get<Tag>(rowId(right));
    if (!a || !b)
        return QSortFilterProxyModel::lessThan(left, right);
    return uint32_t(a->userObjectId.number()) < uint32_t(b->userObjectId.number());
}

// --- TagDelegate -------------------------------------------------------------------------------

void TagDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    const QVariant subtitle = index.data(TagProxyModel::SubtitleRole);
    if (!subtitle.isValid())
        return;
    card.flags |= CardStyle::DetailedText;
    card.subtitle = subtitle.toString();
    card.subtitlePlacement = CardStyle::RightColumn;
}

// --- TagListWidget -----------------------------------------------------------------------------

TagListWidget::TagListWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : ObjectViewWidget(new QListView(), nullptr, parent), m_context(context), m_selectedTags(TAG_CAPACITY)
{
    view()->setEditTriggers(QAbstractItemView::SelectedClicked);
    view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(view(), &QAbstractItemView::doubleClicked, this, &TagListWidget::onDoubleClicked);
    action(DeleteAction)->setVisible(true);
    action(EditAction)->setVisible(true);
    connect(this, &ObjectViewWidget::addNewItem, this, &TagListWidget::newTag);
    connect(this, &ObjectViewWidget::editItems, this, &TagListWidget::onEditItems);
    connect(this, &ObjectViewWidget::deleteItems, this, &TagListWidget::onDeleteItems);
    createModel();
    updateActions();
}

TagListWidget::~TagListWidget()
{
    // The view goes with the base; the model must outlive nothing of it.
    view()->setModel(nullptr);
    delete m_proxyModel;
}

void TagListWidget::createModel()
{
    TagModel* tags = m_context.services().applicationModels()->tags();
    m_proxyModel = new TagProxyModel(tags, m_context.undoManager(), m_context.flavour());
    setModel(m_proxyModel, QModelIndex());
    setItemDelegate(new TagDelegate(view()));
    connect(tags, &QAbstractItemModel::modelReset, this, &TagListWidget::updateActions);
    connect(tags, &QAbstractItemModel::rowsRemoved, this, &TagListWidget::updateActions);
    connect(tags, &QAbstractItemModel::layoutChanged, this, &TagListWidget::updateActions);
    connect(tags, &QAbstractItemModel::rowsMoved, this, &TagListWidget::onRowsMoved);
    connect(tags, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int) { onRowsInserted(parent, first); });
    connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TagListWidget::updateActions);
}

void TagListWidget::setAddActionText(QAction* action)
{
    setActionTextAndToolTip(action, ConfigureTagsTexts::translated("TagListWidget", "Add"),
                            ConfigureTagsTexts::translated("TagListWidget", "Create a new tag"));
}

void TagListWidget::setEditActionText(QAction* action)
{
    setActionTextAndToolTip(action, ConfigureTagsTexts::translated("TagListWidget", "Edit"),
                            ConfigureTagsTexts::translated("TagListWidget", "Modify the selected tag"));
}

void TagListWidget::setDeleteActionText(QAction* action)
{
    setActionTextAndToolTip(action, ConfigureTagsTexts::translated("TagListWidget", "Delete"),
                            ConfigureTagsTexts::translated("TagListWidget", "Remove the selected tag from the tag set"));
}

void TagListWidget::setTagSet(Archive::ObjectId tagSetId)
{
    const QModelIndex source = m_proxyModel->tagModel()->indexOfTagSet(int32_t(tagSetId));
    setRootIndex(m_proxyModel->mapFromSource(source));
    updateActions();
}

void TagListWidget::setAddDeleteEnabled(bool enabled)
{
    m_addDeleteEnabled = enabled;
    action(AddAction)->setEnabled(enabled);
    action(AddAction)->setVisible(enabled);
    action(DeleteAction)->setVisible(enabled);
    updateActions();
}

void TagListWidget::updateActions()
{
    m_selectedTags.reset();
    for (const QModelIndex& index : view()->selectionModel()->selectedIndexes()) {
        const int id = index.data(TagModel::ObjectIdRole).toInt();
        if (id >= 0 && id < TAG_CAPACITY)
            m_selectedTags.set(size_t(id));
    }
    const QModelIndex root = rootIndex();
    const int rows = root.isValid() ? m_proxyModel->rowCount(root) : 0;
    const int selected = int(m_selectedTags.count());
    // The set keeps two tags at least: deleting more is refused.
    setEnabledOrSayWhy(action(DeleteAction), m_addDeleteEnabled && selected != 0 && rows - selected >= 2,
                       selected == 0 ? ConfigureTagsTexts::translated("TagListWidget", "Select the tags to delete first.")
                                     : ConfigureTagsTexts::translated("TagListWidget", "A tag set keeps two tags at least."));
    setEnabledOrSayWhy(action(EditAction), selected == 1,
                       selected == 0 ? ConfigureTagsTexts::translated("TagListWidget", "Select a tag first.")
                                     : ConfigureTagsTexts::translated("TagListWidget", "Select one tag to edit."));
}

void TagListWidget::onDoubleClicked(const QModelIndex& index)
{
    const int id = index.data(TagModel::ObjectIdRole).toInt();
    if (index.isValid() && id != -1)
        emit editTag(Archive::ObjectId(id));
}

void TagListWidget::onEditItems()
{
    const size_t first = m_selectedTags.find_first();
    emit editTag(first == bitvector::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first));
}

void TagListWidget::onDeleteItems()
{
    m_context.undoManager()->push(new DeleteTagsCommand(m_selectedTags, m_context.editing()));
}

void TagListWidget::onRowsInserted(const QModelIndex& sourceParent, int first)
{
    const QModelIndex sourceRoot = m_proxyModel->mapToSource(rootIndex());
    if (sourceRoot.isValid() && sourceParent == sourceRoot) {
        const QModelIndex added = m_proxyModel->mapFromSource(m_proxyModel->tagModel()->index(first, 0, sourceParent));
        if (added.isValid()) {
            view()->selectionModel()->select(added, QItemSelectionModel::ClearAndSelect);
            view()->scrollTo(added);
        }
    }
    updateActions();
}

void TagListWidget::onRowsMoved()
{
    view()->clearSelection();
    view()->setCurrentIndex(m_proxyModel->index(0, 0, rootIndex()));
    view()->scrollToTop();
}
