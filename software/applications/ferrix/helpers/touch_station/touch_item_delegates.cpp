#include "helpers/touch_station/touch_item_delegates.h"

#include <algorithm>

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QStyle>

#include "appengine/plan/space_group_cache.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "archive/typed_access.h"
#include "helpers/touch_station/page_template_models.h"
#include "tags/tag_set.h"

namespace touch_item_delegates_detail {

constexpr int OBJECT_ID_ROLE = Qt::UserRole;

// The tag set id of a row, read from role 256.
int tagSetIdOf(const QModelIndex& index)
{
    return index.data(OBJECT_ID_ROLE).toInt();
}

} // namespace touch_item_delegates_detail

// --- Project page cards -----------------------------------------------------------------------

ProjectPageCardDelegate::ProjectPageCardDelegate(QObject* parent) : CheckedItemDelegate(parent)
{
    reloadIcons();
}

void ProjectPageCardDelegate::reloadIcons()
{
    m_settingsIcon = ZelvoAppTheme::icon(QStringLiteral("settings"));
}

void ProjectPageCardDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    CheckedItemDelegate::updateStyleOption(card, index);
    if (index.data(Qt::CheckStateRole).toInt() == Qt::Unchecked)
        return;
    const auto type = index.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>();
    if (type == Touch::Tags || type == Touch::Welcome)
        card.actions.append(CardStyle::Action{SETTINGS_ACTION, m_settingsIcon, int(QStyle::State_Enabled)});
}

bool ProjectPageCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const CardStyle card = rowOptions(option, index);
        const int id = ZelvoStyle::hitTestRowAction(card, mouse->position().toPoint()).first;
        if (type == QEvent::MouseMove) {
            if (id != -1)
                return true;
        } else if (mouse->button() == Qt::LeftButton && id != -1) {
            for (const CardStyle::Action& action : card.actions) {
                if (action.id != id || !(action.state & QStyle::State_Enabled))
                    continue;
                const bool handled =
                    type == QEvent::MouseButtonRelease ? actionReleased(id, index) : actionPressed(id, index);
                if (handled)
                    return true;
                CheckedItemDelegate::handleCheckClick(event, model, option, index);
                return false;
            }
            // The button's area without a live button: neither a toggle nor a selection.
            return true;
        }
    }
    CheckedItemDelegate::handleCheckClick(event, model, option, index);
    return false;
}

bool ProjectPageCardDelegate::actionPressed(int actionId, const QModelIndex& index)
{
    Q_UNUSED(actionId);
    emit settingsClicked(index.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>());
    return true;
}

bool ProjectPageCardDelegate::actionReleased(int actionId, const QModelIndex& index)
{
    Q_UNUSED(actionId);
    Q_UNUSED(index);
    return true;
}

// --- Space and group rows ---------------------------------------------------------------------

SpaceItemDelegate::SpaceItemDelegate(SpaceMetaData* spaceMetaData, SpaceGroupCache* groups, QObject* parent)
    : AbstractZelvoItemDelegate(parent), m_spaceMetaData(spaceMetaData), m_groups(groups)
{
    // The second line is filled for every row; rows without pages drop it again.
    card.flags |= CardStyle::LeftColourTag | CardStyle::DetailedText;
    secondTextRole = FixturePageModel::SummaryRole;
}

void SpaceItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    const auto key = index.data(FixturePageModel::KeyRole).value<Touch::FixturePageKey>();
    if (key.kind == Touch::FixturePageKey::SPACE && m_spaceMetaData)
        row.leftBrush = QBrush(m_spaceMetaData->colour(key.id));
    else if (key.kind == Touch::FixturePageKey::GROUP && m_groups)
        row.leftBrush = m_groups->spaceBrush(key.id, row.devicePixelRatio, row.palette);
    const auto pages = index.data(FixturePageModel::TemplatesRole).value<Touch::PageTemplateTypes>();
    if (pages.empty())
        row.flags &= ~CardStyle::DetailedText;
    else
        row.flags |= CardStyle::DetailedText;
}

int SpaceItemDelegate::defaultWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CardStyle row = rowOptions(option, index);
    // The row's size counts its title; the second line may be the longer one.
    const int title = QFontMetrics(row.titleFont).horizontalAdvance(row.title);
    int text = title;
    if (row.has(CardStyle::DetailedText)) {
        const QFontMetrics subtitle(row.subtitleFont);
        for (const QString& line : row.subtitle.split(QLatin1Char('\n')))
            text = std::max(text, subtitle.horizontalAdvance(line));
    }
    return ZelvoStyle::itemRowSize(row).width() - title + text;
}

// --- Tag set rows -----------------------------------------------------------------------------

TagSetItemDelegate::TagSetItemDelegate(QObject* parent) : CheckedItemDelegate(parent) {}

void TagSetItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    CheckedItemDelegate::updateStyleOption(row, index);
    if (colourRole == -1)
        return;
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(index.data(colourRole).toInt()));
    if (!tagSet)
        return;
    row.flags |= CardStyle::LeftColourTag;
    QColor colour = QColor::fromRgba(tagSet->colour);
    if (colour == QColor(Qt::transparent))
        colour = QPalette().color(QPalette::AlternateBase);
    row.leftBrush = QBrush(colour);
}

// --- Checkable tag sets -----------------------------------------------------------------------

void CheckableTagSetProxyModel::setHiddenTagSets(const HiddenTagSets& hidden)
{
    m_hidden = hidden;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

QVariant CheckableTagSetProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::data(index, role);
    const int tagSet = touch_item_delegates_detail::tagSetIdOf(index);
    size_t hiding = 0;
    for (const auto& [station, bits] : m_hidden)
        if (tagSet >= 0 && size_t(tagSet) < bits.size() && bits.test(size_t(tagSet)))
            ++hiding;
    if (hiding == 0)
        return int(Qt::Checked);
    return int(hiding == m_hidden.size() ? Qt::Unchecked : Qt::PartiallyChecked);
}

bool CheckableTagSetProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value, role);
    const int tagSet = touch_item_delegates_detail::tagSetIdOf(index);
    if (tagSet < 0)
        return false;
    const bool shown = Qt::CheckState(value.toInt()) == Qt::Checked;
    for (auto& [station, bits] : m_hidden) {
        if (shown) {
            if (size_t(tagSet) < bits.size())
                bits.reset(size_t(tagSet));
        } else {
            if (size_t(tagSet) >= bits.size())
                bits.resize(size_t(tagSet) + 1);
            bits.set(size_t(tagSet));
        }
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CheckableTagSetProxyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !sourceModel())
        return Qt::NoItemFlags;
    return QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}
