#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtGui/QStaticText>

namespace Scheduling {

class DateMapper;

// A header along the top (orientation 1) or down the left side (orientation 2) of a
// calendar view: an extent in pixels and sections at logical positions.
class ViewHeader : public QObject
{
    Q_OBJECT

public:
    struct Label
    {
        QStaticText text;
        Qt::Alignment alignment = Qt::Alignment(0x81);
        int kind = 0;
    };

    struct Section
    {
        int position = 0;
        std::vector<Label> labels;
        bool minor = false;
    };

    explicit ViewHeader(int orientation, QObject* parent = nullptr) : QObject(parent), m_orientation(orientation) {}

    int orientation() const { return m_orientation; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    int extent() const { return m_extent; }
    void setExtent(int extent);
    const std::vector<Section>& sections() const { return m_sections; }
    std::vector<Section>& sections() { return m_sections; }
    void addSection(const Section& section);
    void clear();
    // No room and no painting.
    bool isEmpty() const { return m_extent == 0 || m_sections.empty(); }

signals:
    void layoutChanged();
    void visibilityChanged(bool isVisible);

private:
    bool m_visible = true;
    int m_extent = 0;
    int m_orientation;
    std::vector<Section> m_sections;
};

// Creates a header and keeps its sections right as the view's size and dates change.
class ViewHeaderBuilder
{
public:
    virtual ~ViewHeaderBuilder() = default;
    virtual std::shared_ptr<ViewHeader> build() = 0;
    virtual void reserved() {}
    virtual void setExtent(int) {}
    virtual void setVisible(bool visible)
    {
        if (m_header)
            m_header->setVisible(visible);
    }
    virtual void setLogicalSize(const QSize&) {}
    virtual void setContentSize(const QSizeF&) {}
    virtual void setDateMapper(const DateMapper*) {}

    const std::shared_ptr<ViewHeader>& header() const { return m_header; }

protected:
    std::shared_ptr<ViewHeader> m_header;
};

// An invisible header of its orientation, and nothing else.
class NullHeaderBuilder : public ViewHeaderBuilder
{
public:
    explicit NullHeaderBuilder(int orientation) : m_orientation(orientation) {}
    std::shared_ptr<ViewHeader> build() override;
    void setVisible(bool) override {}

private:
    int m_orientation;
};

// The builder and header of each orientation of a view.
class ViewHeaderCache
{
public:
    ViewHeaderCache();
    virtual ~ViewHeaderCache();

    // Builds the header first; its orientation picks the entry.
    void setHeaderBuilder(std::unique_ptr<ViewHeaderBuilder> builder);
    ViewHeader* header(int orientation) const;
    ViewHeaderBuilder* builder(int orientation) const;
    // Extents of the visible headers: width of the left one, height of the top one.
    QSize headerSize() const;

protected:
    virtual void headerInstalled(int) {}
    virtual void headerAboutToBeReplaced(int) {}

private:
    struct Entry
    {
        std::unique_ptr<ViewHeaderBuilder> builder;
        std::shared_ptr<ViewHeader> header;
    };
    std::array<Entry, 2> m_entries;
};

} // namespace Scheduling
