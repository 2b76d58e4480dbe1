/*
 * Adapts the browser's lists to their rows: two proxy models decide which rows can be renamed in
 * place, and two delegates add to the card drawing they inherit. Each delegate lets its base class
 * fill in a card and then changes only the parts it owns, such as a group's brush or a scene's
 * state tag. The scene delegate also follows the state machine's simulation state through signals,
 * and that one flag decides whether a row gets a play button. Mouse events are tested against a
 * card built for the row, and a press on the button goes straight to the playback engine.
 */
#include "widgets/browser_item_delegates.h"

#include <vector>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QStyleOptionViewItem>

#include "appengine/plan/space_group_cache.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "groups/group.h"
#include "groups/space.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "models/scene_models.h"
#include "models/space_and_group_model.h"
#include "playback/playback_api.h"

namespace browser_item_delegates_detail {

// The number of ancestor colours a row carries, in whichever list type its model hands out.
int colourCount(const QVariant& colours)
{
    // The metatype is compared exactly, so each list is read back as the type it was stored in.
    // Anything else goes through toList(), where an invalid variant counts as 0 ancestors.
    if (colours.metaType() == QMetaType::fromType<std::vector<QColor>>())
        return int(colours.value<std::vector<QColor>>().size());
    if (colours.metaType() == QMetaType::fromType<QList<QColor>>())
        return int(colours.value<QList<QColor>>().size());
    return int(colours.toList().size());
}

// Scenes run until something else takes their space, so the play button gives no end.
constexpr int32_t UNTIL_REPLACED = 2147483647;

} // namespace browser_item_delegates_detail

Qt::ItemFlags EditBrowserItemProxyModel::flags(const QModelIndex& index) const
{
    // checkIndex() also rejects an index that belongs to another model or lies outside the current
    // rows, which isValid() alone would let through.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return QIdentityProxyModel::flags(index) | Qt::ItemIsEditable;
}

Qt::ItemFlags SceneBrowserItemProxyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // A missing number also reads as 0, so such a row keeps just the flags of the source model;
    // scene number 7 gains the editable flag.
    if (index.data(SceneModel::NumberRole).toUInt() != 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

SpaceBrowserItemDelegate::SpaceBrowserItemDelegate(SpaceMetaData* spaces, SpaceGroupCache* groups, QObject* parent)
    : SpaceChildItemDelegate(parent), m_spaces(spaces), m_groups(groups)
{
}

void SpaceBrowserItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    SpaceChildItemDelegate::updateStyleOption(card, index);
    // Space rows, and every row when there is no group cache, keep the left brush the base class
    // chose.
    if (index.data(SpaceAndGroupModel::ArrayRole).toInt() != Group::ARRAY_ID || !m_groups)
        return;
    const uint32_t groupId = index.data(SpaceAndGroupModel::ObjectIdRole).toUInt();
    card.leftBrush = m_groups->spaceBrush(groupId, card.devicePixelRatio, card.palette);
}

void SpaceBrowserItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    if (index.data(SpaceAndGroupModel::ArrayRole).toInt() == Space::ARRAY_ID && m_spaces) {
        const auto spaceId = Archive::ObjectId(index.data(SpaceAndGroupModel::ObjectIdRole).toUInt());
        // Either kind of child is enough to start a line, and without a group cache nested spaces
        // alone decide.
        const bool nests = m_spaces->hasNestedSpaces(spaceId) || (m_groups && m_groups->hasGroups(int32_t(spaceId)));
        if (nests) {
            const int ancestors = colourBarsRole == -1
                                      ? 0
                                      : browser_item_delegates_detail::colourCount(index.data(colourBarsRole));
            const QRect& r = option.rect;
            // The bar sits one 10-pixel step in per ancestor and covers the lower half of the row,
            // so it runs down to the next one. With 2 ancestors, a row at left 0, top 40 and
            // height 30 gets a bar at x 24, y 55, 4 wide and 15 high. It is filled before the base
            // class paints, so whatever that draws lands on top.
            painter->fillRect(QRect(r.left() + 10 * ancestors + 4, r.top() + r.height() / 2, 4, r.height() / 2),
                              m_spaces->colour(spaceId));
        }
    }
    SpaceChildItemDelegate::paint(painter, option, index);
}

SceneBrowserItemDelegate::SceneBrowserItemDelegate(ZelvoStateMachine* machine, QObject* parent)
    : SpaceChildItemDelegate(parent)
{
    if (machine) {
        if (QAbstractState* simulation = machine->projectSimulationActive()) {
            // Passing `this` as context ends the connections with the delegate. With no machine or
            // no such state the flag stays false and no row offers the button.
            connect(simulation, &QAbstractState::entered, this, [this] { m_simulating = true; });
            connect(simulation, &QAbstractState::exited, this, [this] { m_simulating = false; });
        }
    }
    updateIcons();
}

void SceneBrowserItemDelegate::updateIcons()
{
    // The icon is cached here, so a theme change shows on the button after another call to this
    // method.
    m_playIcon = ZelvoAppTheme::icon(QStringLiteral("media_play"));
}

void SceneBrowserItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    SpaceChildItemDelegate::updateStyleOption(card, index);
    const QBrush state = ZelvoStyle::backgroundBrush(index.data(SceneModel::StateRole).toInt(), card.devicePixelRatio);
    // A state without a brush leaves the card's right side as the base class set it.
    if (state.style() != Qt::NoBrush) {
        card.rightBrush = state;
        card.flags |= CardStyle::RightColourTag;
    }
    if (m_simulating)
        card.actions.append({PLAY_ACTION, m_playIcon, int(QStyle::State_Enabled)});
}

bool SceneBrowserItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                           const QStyleOptionViewItem& option, const QModelIndex& index)
{
    Q_UNUSED(model);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const CardStyle card = rowOptions(option, index);
    const int id = ZelvoStyle::hitTestRowAction(card, mouse->position().toPoint()).first;
    // A move is claimed only over a button, whichever mouse buttons are held.
    if (type == QEvent::MouseMove)
        return id != -1;
    if (mouse->button() != Qt::LeftButton || id == -1)
        return false;
    for (const CardStyle::Action& action : card.actions) {
        if (action.id != id || !(action.state & QStyle::State_Enabled))
            continue;
        // A double click counts as a press here, so it reaches actionPressed() too.
        return type == QEvent::MouseButtonRelease ? actionReleased(id, index) : actionPressed(id, index);
    }
    // The button's area without a live button: kept from the row, so no selection either.
    return true;
}

bool SceneBrowserItemDelegate::actionPressed(int actionId, const QModelIndex& index)
{
    Q_UNUSED(actionId);
    const auto sceneId = int32_t(index.data(ObjectIdRole).toInt());
    PlaybackAPI::startSpaceScene(sceneId, browser_item_delegates_detail::UNTIL_REPLACED, PlaybackAPI::engineTime());
    return true;
}

bool SceneBrowserItemDelegate::actionReleased(int actionId, const QModelIndex& index)
{
    Q_UNUSED(actionId);
    Q_UNUSED(index);
    // Claims the release as well, since the press has already started the scene.
    return true;
}
