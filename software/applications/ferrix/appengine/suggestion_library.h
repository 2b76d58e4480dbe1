#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QUuid>
#include <QtGui/QIcon>

#include "archive/object_ptr.h"

class OnboardingState;
class VersionedSettings;
class WalkthroughLibrary;

// A short programming task the Home tab suggests, such as "Add a fixture".
class Suggestion : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QUuid id() const = 0;
    virtual QString title() const = 0;
    virtual QString helpText() const = 0;
    // The project already holds what the suggestion asks for.
    virtual bool isDone() const = 0;
    // The walkthrough that shows how.
    virtual QUuid walkthroughId() const = 0;

signals:
    // The done test may have changed.
    void completeChanged(bool complete);
};

// 2 is never produced here and is drawn like 3.
enum class SuggestionState : int
{
    Open = 0,
    Done = 1,
    IgnoredOther = 2,
    Ignored = 3,
};
Q_DECLARE_METATYPE(SuggestionState)

// The registered meta-type id of SuggestionState ("SuggestionState").
int suggestionStateMetaType();

// The suggestions of the open project, one row each: empty while no project is active,
// filled when one is activated and again whenever its "Tags" or "Scheduling" feature
// changes. What the project marks as ignored or done comes from its onboarding state and
// changes through undoable commands; what is ignored in all projects is kept in the user's
// settings outside any software version, so it holds for every later version.
class SuggestionLibrary : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        HelpTextRole = Qt::UserRole + 2,
        StateRole = Qt::UserRole + 3,
        IgnoredInAllProjectsRole = Qt::UserRole + 4,
        IgnoredInProjectRole = Qt::UserRole + 5,
        DoneInProjectRole = Qt::UserRole + 6,
        WalkthroughRole = Qt::UserRole + 7,
    };

    // Makes the suggestion with the id for the open project; none for an id it does not
    // know.
    using Factory = std::function<std::unique_ptr<Suggestion>(const QUuid& id)>;
    // The project's own marks on a suggestion.
    enum class Mark
    {
        Ignored,
        Done,
    };
    // Makes the undoable change of one mark and runs it. The commands are a floor above: the
    // engine hands it over (suggestionMarkChanger, beside the commands); without one a mark
    // changes nothing.
    using MarkChanger = std::function<void(const QUuid& id, Mark mark, bool on)>;

    // The rows name the walkthroughs that can run now; without the walkthrough library
    // (models tested alone) none.
    explicit SuggestionLibrary(WalkthroughLibrary* walkthroughs = nullptr, MarkChanger changeMark = {});
    ~SuggestionLibrary() override;

    // The suggestions are made by librarySuggestion unless a factory is set.
    void setFactory(Factory factory) { m_factory = std::move(factory); }

    void activate();
    void deactivate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    SuggestionState state(const QModelIndex& index) const;

    // Kept in the user's settings; nothing for an unknown id.
    void setIgnoredInAllProjects(const QUuid& id, bool ignored);
    // Undoable changes of the project's onboarding state.
    void setSuggestionIgnored(const QUuid& id, bool ignored);
    void markSuggestionAsDone(const QUuid& id, bool done);

    // The project's onboarding state (array 35, object 13) changed.
    void onOnboardingStateChanged();
    // The project's feature switches changed; rebuilds when "Tags" or "Scheduling" was
    // switched to or from Disabled.
    void onGuiFeaturesChanged();
    void updateIcons();

    const QIcon& doneIcon() const { return m_doneIcon; }
    const QIcon& ignoredIcon() const { return m_ignoredIcon; }

private:
    struct Entry
    {
        std::unique_ptr<Suggestion> suggestion;
        bool ignoredInAllProjects = false;
        bool ignoredInProject = false;
        bool doneInProject = false;
    };

    void populate();
    void add(const QUuid& id);
    void clearRows();
    void readProjectFlags(Entry& entry) const;
    void onWalkthroughsChanged();
    static bool isFeatureDisabled(int32_t feature);

    MarkChanger m_changeMark;
    WalkthroughLibrary* m_walkthroughs;
    Archive::ConstObjectPtr<OnboardingState> m_onboardingState;
    std::unique_ptr<VersionedSettings> m_settings;
    QIcon m_doneIcon;
    QIcon m_ignoredIcon;
    std::vector<Entry> m_rows;
    Factory m_factory;
    // Between activation and deactivation: the feature states the rows were made for.
    bool m_listening = false;
    bool m_tagsDisabled = false;
    bool m_schedulingDisabled = false;
};

// The concrete suggestion with the id, made for the open project; none for an id it does
// not know. Defined with the suggestions themselves.
std::unique_ptr<Suggestion> librarySuggestion(const QUuid& id);

// Open suggestions first, then done, then ignored; equal states keep the library's order.
class SuggestionSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SuggestionSortModel(QAbstractItemModel* source, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
