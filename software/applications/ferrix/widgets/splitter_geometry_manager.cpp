#include "widgets/splitter_geometry_manager.h"

#include <QEvent>
#include <QSplitter>
#include <QTimer>

#include "korvel_widgets/settings/versioned_settings.h"

SplitterGeometryManager& SplitterGeometryManager::instance()
{
    static SplitterGeometryManager* manager = new SplitterGeometryManager();
    return *manager;
}

void SplitterGeometryManager::addSplitter(QSplitter* splitter, int paneIndex, const QString& settingsKey,
                                          int defaultSize)
{
    if (m_entries.count(splitter))
        return;
    m_entries.emplace(splitter, Entry{paneIndex, settingsKey, defaultSize});
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] { onSplitterMoved(splitter); });
    // A later restore or save must never reach a splitter that is gone (a second main
    // window, a test's window), so its entry goes with it.
    connect(splitter, &QObject::destroyed, this, [this, splitter] { m_entries.erase(splitter); });
}

void SplitterGeometryManager::onSplitterMoved(QSplitter* splitter)
{
    const auto it = m_entries.find(splitter);
    if (it == m_entries.end())
        return;
    const QList<int> sizes = splitter->sizes();
    if (it->second.paneIndex >= 0 && it->second.paneIndex < sizes.size())
        it->second.size = sizes[it->second.paneIndex];
}

void SplitterGeometryManager::restoreGeometry()
{
    restoreGeometry(VersionedSettings::instance());
}

void SplitterGeometryManager::saveGeometry()
{
    saveGeometry(VersionedSettings::instance());
}

void SplitterGeometryManager::restoreGeometry(VersionedSettings& settings)
{
    for (auto& [splitter, entry] : m_entries) {
        entry.size = settings.value(entry.settingsKey, entry.size, true).toInt();
        applySize(splitter, entry);
        // Before its first layout a splitter passes through interim sizes that can squeeze
        // the pane to its minimum; once shown and laid out it gets the size again.
        if (!splitter->isVisible())
            splitter->installEventFilter(this);
    }
}

void SplitterGeometryManager::applySize(QSplitter* splitter, const Entry& entry)
{
    if (entry.size < 0)
        return;
    const int extent = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
    const int room = extent - splitter->handleWidth();
    // A laid-out splitter shares out what the list lacks by weight, so it is given the
    // whole extent; one not laid out yet keeps the list as preferred sizes and gives the
    // rest to the pane that stretches.
    const int other = splitter->isVisible() && room > entry.size ? room - entry.size : 1;
    splitter->setSizes(entry.paneIndex != 0 ? QList<int>{other, entry.size} : QList<int>{entry.size, other});
}

void SplitterGeometryManager::applyKeptSize(QSplitter* splitter)
{
    if (const auto it = m_entries.find(splitter); it != m_entries.end())
        applySize(splitter, it->second);
}

bool SplitterGeometryManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* splitter = static_cast<QSplitter*>(watched);
        splitter->removeEventFilter(this);
        QTimer::singleShot(0, splitter, [this, splitter] {
            if (const auto it = m_entries.find(splitter); it != m_entries.end())
                applySize(splitter, it->second);
        });
    }
    return QObject::eventFilter(watched, event);
}

void SplitterGeometryManager::saveGeometry(VersionedSettings& settings)
{
    for (const auto& [splitter, entry] : m_entries) {
        if (entry.size >= 0)
            settings.setValue(entry.settingsKey, entry.size);
    }
}

const SplitterGeometryManager::Entry* SplitterGeometryManager::entry(const QSplitter* splitter) const
{
    const auto it = m_entries.find(const_cast<QSplitter*>(splitter));
    return it == m_entries.end() ? nullptr : &it->second;
}
