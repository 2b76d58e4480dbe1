#include "appengine/suggestion_library.h"

#include <QtGui/QPixmap>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/gui_features.h"
#include "view_states/onboarding_state.h"

int suggestionStateMetaType()
{
    static const int type = qRegisterMetaType<SuggestionState>("SuggestionState");
    return type;
}

SuggestionLibrary::SuggestionLibrary(WalkthroughLibrary* walkthroughs, MarkChanger changeMark)
    : m_changeMark(std::move(changeMark)),
      m_walkthroughs(walkthroughs),
      // Version 0.0.0: the keys carry no version, so a flag holds for every later version.
      m_settings(std::make_unique<VersionedSettings>(SoftwareVersion()))
{
    suggestionStateMetaType();
    if (m_walkthroughs)
        connect(m_walkthroughs, &QAbstractItemModel::dataChanged, this, &SuggestionLibrary::onWalkthroughsChanged);
}

SuggestionLibrary::~SuggestionLibrary() = default;

bool SuggestionLibrary::isFeatureDisabled(int32_t feature)
{
    if (Archive::currentDatabase() == Archive::NO_DATABASE)
        return false;
    const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    return features && features->state(feature) == GuiFeatures::Disabled;
}

void SuggestionLibrary::populate()
{
    m_tagsDisabled = isFeatureDisabled(int32_t(GuiFeature::Tags));
    m_schedulingDisabled = isFeatureDisabled(int32_t(GuiFeature::Scheduling));
    using namespace InterfaceConstants;
    add(addFixtureSuggestionId);
    add(patchFixtureSuggestionId);
    add(addSpaceSuggestionId);
    if (m_tagsDisabled) {
        add(addSceneSuggestionId);
    } else {
        add(addTagSuggestionId);
        add(addSceneSuggestionId);
        add(tagSceneSuggestionId);
    }
    if (!m_schedulingDisabled)
        add(scheduleEventSuggestionId);
}

void SuggestionLibrary::add(const QUuid& id)
{
    std::unique_ptr<Suggestion> suggestion = m_factory ? m_factory(id) : librarySuggestion(id);
    if (!suggestion)
        return;
    Entry entry;
    entry.suggestion = std::move(suggestion);
    entry.ignoredInAllProjects =
        m_settings->value(InterfaceConstants::suggestionIgnoredKey(entry.suggestion->id()), false).toBool();
    readProjectFlags(entry);
    Suggestion* added = entry.suggestion.get();
    connect(added, &Suggestion::completeChanged, this, [this, added] {
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row].suggestion.get() == added) {
                const QModelIndex cell = index(int(row));
                emit dataChanged(cell, cell, {StateRole});
                return;
            }
        }
    });
    m_rows.push_back(std::move(entry));
}

void SuggestionLibrary::readProjectFlags(Entry& entry) const
{
    const QUuid id = entry.suggestion->id();
    entry.ignoredInProject = m_onboardingState && m_onboardingState->isSuggestionIgnored(id);
    entry.doneInProject = m_onboardingState && m_onboardingState->isSuggestionDone(id);
}

void SuggestionLibrary::clearRows()
{
    // Rows first, then their suggestions: a suggestion's last signal finds no row.
    std::vector<Entry> rows;
    rows.swap(m_rows);
}

void SuggestionLibrary::activate()
{
    m_onboardingState = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
    beginResetModel();
    clearRows();
    populate();
    endResetModel();
    m_listening = true;
}

void SuggestionLibrary::deactivate()
{
    m_listening = false;
    beginResetModel();
    clearRows();
    endResetModel();
    m_onboardingState = {};
}

void SuggestionLibrary::onGuiFeaturesChanged()
{
    if (!m_listening || Archive::currentDatabase() == Archive::NO_DATABASE)
        return;
    if (isFeatureDisabled(int32_t(GuiFeature::Tags)) == m_tagsDisabled &&
        isFeatureDisabled(int32_t(GuiFeature::Scheduling)) == m_schedulingDisabled)
        return;
    beginResetModel();
    clearRows();
    populate();
    endResetModel();
}

int SuggestionLibrary::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

SuggestionState SuggestionLibrary::state(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return SuggestionState::Open;
    const Entry& entry = m_rows[size_t(index.row())];
    if (entry.ignoredInAllProjects || entry.ignoredInProject)
        return SuggestionState::Ignored;
    if (entry.suggestion->isDone() || entry.doneInProject)
        return SuggestionState::Done;
    return SuggestionState::Open;
}

QVariant SuggestionLibrary::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const Entry& entry = m_rows[size_t(index.row())];
    const Suggestion& suggestion = *entry.suggestion;
    switch (role) {
    case Qt::DisplayRole: return suggestion.title();
    case Qt::DecorationRole: {
        const SuggestionState current = state(index);
        return current == SuggestionState::Open || current == SuggestionState::Done ? m_doneIcon : m_ignoredIcon;
    }
    case IdRole: return suggestion.id();
    case HelpTextRole: return suggestion.helpText();
    case StateRole: return QVariant::fromValue(state(index));
    case IgnoredInAllProjectsRole: return entry.ignoredInAllProjects;
    case IgnoredInProjectRole: return entry.ignoredInProject;
    case DoneInProjectRole: return entry.doneInProject;
    case WalkthroughRole: {
        const QUuid walkthrough = suggestion.walkthroughId();
        return m_walkthroughs && m_walkthroughs->isAvailable(walkthrough) ? walkthrough : QUuid();
    }
    default: return QVariant();
    }
}

void SuggestionLibrary::setIgnoredInAllProjects(const QUuid& id, bool ignored)
{
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].suggestion->id() != id)
            continue;
        m_rows[row].ignoredInAllProjects = ignored;
        m_settings->setValue(InterfaceConstants::suggestionIgnoredKey(id), ignored);
        const QModelIndex cell = index(int(row));
        emit dataChanged(cell, cell, {StateRole});
        return;
    }
}

void SuggestionLibrary::setSuggestionIgnored(const QUuid& id, bool ignored)
{
    if (m_changeMark)
        m_changeMark(id, Mark::Ignored, ignored);
}

void SuggestionLibrary::markSuggestionAsDone(const QUuid& id, bool done)
{
    if (m_changeMark)
        m_changeMark(id, Mark::Done, done);
}

void SuggestionLibrary::onOnboardingStateChanged()
{
    m_onboardingState = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
    for (Entry& entry : m_rows)
        readProjectFlags(entry);
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                         {Qt::DecorationRole, StateRole, IgnoredInProjectRole, DoneInProjectRole});
}

void SuggestionLibrary::onWalkthroughsChanged()
{
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {WalkthroughRole});
}

void SuggestionLibrary::updateIcons()
{
    // The delegate draws the done icon On for a done row and Off for an open one. An icon
    // without an Off drawing would lend its On drawing to it, and every open card would
    // show a tick: Off is drawn as nothing.
    // Drawn into pixmaps of each size: a drawing's icon would fall back to its On drawing
    // for a size it has no Off pixmap of.
    const QIcon tick = ZelvoAppTheme::icon(QStringLiteral("checkmark"), {{QIcon::Normal, QIcon::On}});
    m_doneIcon = QIcon();
    for (const int side : {16, 24, 32, 48, 64, 96}) {
        const QSize size(side, side);
        m_doneIcon.addPixmap(tick.pixmap(size, 1.0, QIcon::Normal, QIcon::On), QIcon::Normal, QIcon::On);
        QPixmap nothing(size);
        nothing.fill(Qt::transparent);
        m_doneIcon.addPixmap(nothing, QIcon::Normal, QIcon::Off);
    }
    m_ignoredIcon = ZelvoAppTheme::icon(QStringLiteral("suggestion_ignored"));
}

SuggestionSortModel::SuggestionSortModel(QAbstractItemModel* source, QObject* parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

bool SuggestionSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int leftState = int(left.data(SuggestionLibrary::StateRole).value<SuggestionState>());
    const int rightState = int(right.data(SuggestionLibrary::StateRole).value<SuggestionState>());
    if (leftState != rightState)
        return leftState < rightState;
    return left.row() < right.row();
}
