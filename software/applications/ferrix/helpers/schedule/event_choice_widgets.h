#pragma once

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class CardButton;
class QAction;

// The choices of how much of a repeating event to delete, as card buttons in a popover.
// For an event that its tag set generated, deleting the whole series or the rest of it is
// not offered, and only then do those two choices explain why.
class DeleteEventWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    explicit DeleteEventWidget(QWidget* parent = nullptr);

    void retranslateUi() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAction* deleteSeries() const { return m_deleteSeries; }
    QAction* deleteInstance() const { return m_deleteInstance; }
    QAction* deleteFuture() const { return m_deleteFuture; }
    CardButton* buttonOf(QAction* action) const;

    bool generated = false;

private:
    QAction* m_deleteSeries;
    QAction* m_deleteInstance;
    QAction* m_deleteFuture;
    CardButton* m_seriesButton;
    CardButton* m_instanceButton;
    CardButton* m_futureButton;
};

// The choices of editing a repeating event as a whole or one occurrence.
class EditEventWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    explicit EditEventWidget(QWidget* parent = nullptr);

    void retranslateUi() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAction* editSeries() const { return m_editSeries; }
    QAction* editInstance() const { return m_editInstance; }

private:
    QAction* m_editSeries;
    QAction* m_editInstance;
    CardButton* m_seriesButton;
    CardButton* m_instanceButton;
};
