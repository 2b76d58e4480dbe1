#pragma once

#include <map>
#include <optional>
#include <memory>
#include <utility>

#include <QtCore/QObject>

#include "widgets/util/helper/helper_widget.h"

// A group of pages that several helpers share. It lives in one host helper, makes its
// pages there under ids of their own (-1, -2, -3 ... across all the host's modules) and
// names them by its own page kinds; the host keeps the history and the buttons.
class HelperModule : public QObject
{
    Q_OBJECT

public:
    explicit HelperModule(HelperWidget* helper);
    ~HelperModule() override;

    HelperWidget* helper() const { return m_helper; }
    // False for a kind the module never made.
    bool showPage(unsigned int kind);
    bool backToPage(unsigned int kind);
    void showMessage(const QString& title, const QString& text, const QString& buttonText);

    // The id of a kind's page; none for a kind the module never made.
    std::optional<HelperPageId> pageId(unsigned int kind) const;
    const std::map<unsigned int, HelperPageId>& pageIds() const { return m_pageIds; }

protected:
    // Registers a page made on the host helper under the host's next module id and the
    // kind; returns the page.
    template <class Page>
    Page* addPage(unsigned int kind, Page* page)
    {
        registerPage(kind, page);
        return page;
    }

private:
    void registerPage(unsigned int kind, HelperPage* page);

    HelperWidget* m_helper;
    std::map<unsigned int, HelperPageId> m_pageIds;
};
