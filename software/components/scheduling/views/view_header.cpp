/*
 * Keeps a header and its builder for each of two orientations, and signals when a header's
 * visibility or layout changes. The cache starts with hidden placeholder headers; installing a
 * builder replaces the entry that its header's orientation picks, between two hooks for
 * subclasses.
 */
#include "views/view_header.h"

#include <stdexcept>

namespace Scheduling {

void ViewHeader::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged(visible);
}

void ViewHeader::setExtent(int extent)
{
    if (extent == m_extent)
        return;
    m_extent = extent;
    emit layoutChanged();
}

void ViewHeader::addSection(const Section& section)
{
    m_sections.push_back(section);
    emit layoutChanged();
}

void ViewHeader::clear()
{
    m_sections.clear();
    emit layoutChanged();
}

std::shared_ptr<ViewHeader> NullHeaderBuilder::build()
{
    m_header = std::make_shared<ViewHeader>(m_orientation);
    m_header->setVisible(false);
    return m_header;
}

ViewHeaderCache::ViewHeaderCache()
{
    for (int orientation = 1; orientation <= 2; ++orientation) {
        Entry& entry = m_entries[orientation - 1];
        entry.builder = std::make_unique<NullHeaderBuilder>(orientation);
        entry.header = entry.builder->build();
    }
}

ViewHeaderCache::~ViewHeaderCache() = default;

void ViewHeaderCache::setHeaderBuilder(std::unique_ptr<ViewHeaderBuilder> builder)
{
    if (!builder)
        return;
    // Building and checking come before any change, so a missing header or a bad orientation
    // throws with the old entry intact.
    std::shared_ptr<ViewHeader> header = builder->build();
    const int orientation = header ? header->orientation() : 0;
    if (orientation != 1 && orientation != 2)
        throw std::out_of_range("header orientation");
    headerAboutToBeReplaced(orientation);
    Entry& entry = m_entries[orientation - 1];
    // Keeps the old builder alive until the function returns, past headerInstalled.
    std::unique_ptr<ViewHeaderBuilder> old = std::move(entry.builder);
    entry.builder = std::move(builder);
    entry.header = std::move(header);
    headerInstalled(orientation);
}

ViewHeader* ViewHeaderCache::header(int orientation) const
{
    // Orientation 0 wraps to a huge index and 3 gives 2, so at() throws for both.
    return m_entries.at(orientation - 1).header.get();
}

ViewHeaderBuilder* ViewHeaderCache::builder(int orientation) const
{
    return m_entries.at(orientation - 1).builder.get();
}

QSize ViewHeaderCache::headerSize() const
{
    // Neither is null: the constructor fills both entries and setHeaderBuilder refuses a null
    // header.
    const ViewHeader* top = header(1);
    const ViewHeader* left = header(2);
    return QSize(left->isVisible() ? left->extent() : 0, top->isVisible() ? top->extent() : 0);
}

} // namespace Scheduling
