/*
 * Keeps the entries in insertion order, finds them by linear search and puts off rendering their
 * icons. icon() hands out a QIcon whose engine shares an IconSource with the entry; the first
 * paint or pixmap request makes a template from the factory, sets its defaults and stores the
 * picture in that source. Copies of the icon can outlive the entry, so forgetIcon cuts the
 * source's pointers before the factory or the library goes away. Insertion and removal are each
 * bracketed by a signal before and a signal after the change.
 */
#include "ru_dev/presets/preset_library.h"

#include <algorithm>
#include <utility>

#include <QtGui/QIconEngine>

namespace PresetTemplates {

namespace library_detail {

// Shared by the entry, its icon's engine and that engine's clones, so one rendering serves every
// copy of the icon.
struct IconSource
{
    // Null once the entry is gone or its picture is to be made anew.
    const Library* library = nullptr;
    // Points at the object the entry's unique_ptr owns, so it stays valid when the vector moves
    // its entries, but not once the entry is erased.
    const FactoryInterface* factory = nullptr;
    QSize size;
    QIcon picture;
    bool rendered = false;
};

} // namespace library_detail

namespace {

using library_detail::IconSource;

// Gives an empty icon when the factory makes no instance.
QIcon renderIcon(const Library& library, const FactoryInterface& factory, const QSize& size)
{
    std::unique_ptr<AbstractPresetTemplate> instance = factory.create(library);
    if (!instance)
        return {};
    ParameterValue value;
    instance->setDefaults(value);
    QIcon icon = instance->icon(value, size);
    value.reset();
    return icon;
}

// A template's picture, rendered the first time it is drawn or its pixels are asked for.
// Until then it tells its size without rendering: the picture is made at the library's icon
// size, one pixmap of it, and so scales down to fit as a pixmap's icon does.
class DeferredIconEngine final : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::shared_ptr<IconSource> source) : m_source(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        picture().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // Shrinks to fit but never enlarges: a 64×64 picture asked for at 32×20 answers 20×20, and
    // asked for at 128×128 still answers 64×64.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (m_source->rendered)
            return m_source->picture.actualSize(size, mode, state);
        QSize actual = m_source->size;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().pixmap(size, 1.0, mode, state);
    }
    // A request for 64×64 at scale 2 becomes 32×32 at pixel ratio 2.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size is in device pixels: the picture's own icon is asked in its units.
        return picture().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return picture().availableSizes(mode, state);
    }
    // A picture not rendered yet counts as present, so that the question itself does not trigger a
    // rendering.
    bool isNull() override { return m_source->rendered && m_source->picture.isNull(); }
    QString key() const override { return QStringLiteral("PresetTemplates::DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(m_source); }

private:
    const QIcon& picture() const
    {
        IconSource& source = *m_source;
        if (!source.rendered) {
            // Set before rendering, so that an empty result is not tried again and a nested
            // request returns the still empty picture instead of recursing. A source cut off
            // before its first drawing stays empty for the same reason.
            source.rendered = true;
            if (source.library && source.factory)
                source.picture = renderIcon(*source.library, *source.factory, source.size);
        }
        return source.picture;
    }

    std::shared_ptr<IconSource> m_source;
};

} // namespace

bool Library::Entry::iconRendered() const
{
    return iconSource && iconSource->rendered;
}

PresetTemplateId templateNumberIn(const Library& library, const QUuid& id)
{
    return library.numberOf(id);
}

Library::Library(QObject* parent) : QObject(parent) {}

Library::~Library()
{
    // Icons copied out of the library may still be alive; after this their engines no longer reach
    // into it.
    for (Entry& entry : m_entries)
        forgetIcon(entry);
}

void Library::forgetIcon(Entry& entry)
{
    // The source itself may live on in copied icons: a picture already rendered remains there, and
    // only the way to render a new one is removed.
    if (entry.iconSource) {
        entry.iconSource->library = nullptr;
        entry.iconSource->factory = nullptr;
    }
    entry.iconSource.reset();
    entry.icon = QIcon();
}

PresetTemplateId Library::numberOf(const QUuid& id) const
{
    const index_t index = indexOfId(id);
    return index < 0 ? NO_TEMPLATE_ID : m_entries[std::size_t(index)].number;
}

Library::index_t Library::indexOf(PresetTemplateId number) const
{
    // A template without a number cannot be found by number.
    if (number == NO_TEMPLATE_ID)
        return -1;
    // Numbers are not checked for uniqueness, so the earliest entry wins.
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [number](const Entry& e) { return e.number == number; });
    return found == m_entries.end() ? -1 : index_t(found - m_entries.begin());
}

Library::index_t Library::indexOfId(const QUuid& id) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&id](const Entry& e) { return e.id == id; });
    return found == m_entries.end() ? -1 : index_t(found - m_entries.begin());
}

std::unique_ptr<AbstractPresetTemplate> Library::createPresetTemplate(PresetTemplateId number) const
{
    const index_t index = indexOf(number);
    return index < 0 ? nullptr : m_entries[std::size_t(index)].factory->create(*this);
}

QStringList Library::allCategories() const
{
    QStringList categories;
    for (const Entry& entry : m_entries)
        categories += entry.factory->categories();
    // std::unique drops only adjacent duplicates, hence the sort first.
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    return categories;
}

bool Library::insertEntry(Entry entry)
{
    if (indexOfId(entry.id) >= 0)
        return false;
    const index_t index = index_t(m_entries.size());
    emit aboutToAddPresetTemplate(index);
    m_entries.push_back(std::move(entry));
    // Drops any icon the caller's entry brought along, so that icon() builds one bound to this
    // library and its icon size.
    forgetIcon(m_entries.back());
    emit addedPresetTemplate(index);
    return true;
}

void Library::removeEntry(const QUuid& id)
{
    const index_t index = indexOfId(id);
    if (index < 0)
        return;
    emit aboutToRemovePresetTemplate(index);
    // Must come before the erase, which destroys the factory the source points to. Later entries
    // then move down by one index.
    forgetIcon(m_entries[std::size_t(index)]);
    m_entries.erase(m_entries.begin() + index);
    emit removedPresetTemplate(index);
}

bool Library::refreshIcon(const QUuid& id)
{
    const index_t index = indexOfId(id);
    if (index < 0)
        return false;
    // Icons handed out earlier keep what they have drawn; the next icon() call makes a new source.
    // No signal is emitted here.
    forgetIcon(m_entries[std::size_t(index)]);
    return true;
}

const QIcon& Library::icon(std::size_t index) const
{
    const Entry& entry = m_entries[index];
    // The index is not checked. The returned reference points into the entry, so an insertion or
    // removal can invalidate it.
    if (!entry.iconSource) {
        auto source = std::make_shared<IconSource>();
        source->library = this;
        source->factory = entry.factory.get();
        source->size = m_iconSize;
        // The entry takes its share before the pointer is moved into the engine, which the QIcon
        // then owns.
        entry.iconSource = source;
        entry.icon = QIcon(new DeferredIconEngine(std::move(source)));
    }
    return entry.icon;
}

} // namespace PresetTemplates
