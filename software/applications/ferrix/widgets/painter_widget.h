#pragma once

#include <QtWidgets/QWidget>

class QStackedWidget;

// The painter panel that the main window's Add button opens: a stack of pages whose first
// page holds the painter buttons and whose later pages are the painters' libraries.
class PainterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PainterWidget(QWidget* parent = nullptr);

    // Appends a page; the first one added is the page of painter buttons.
    int addPage(QWidget* page);
    QStackedWidget* pages() const { return m_pages; }
    // Back to the page of painter buttons.
    void showFirstPage();

private:
    QStackedWidget* m_pages;
};
