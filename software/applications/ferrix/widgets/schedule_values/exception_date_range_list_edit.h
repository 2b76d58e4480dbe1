#pragma once

#include <vector>

#include <QtWidgets/QWidget>

#include "event/scheduling_types.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class QAction;
class QDateEdit;
class QLabel;
class QStandardItemModel;
class QToolBar;
class QToolButton;
class ShrinkWrappedListView;

// The date ranges on which a recurring event does not begin: a sorted list, a small form
// in a popover to add one, and a delete action (also the Delete key).
class ExceptionDateRangeListEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ExceptionDateRangeListEdit(QWidget* parent = nullptr);
    ~ExceptionDateRangeListEdit() override;

    // Shows the ranges, sorted, without announcing them.
    void setRanges(const std::vector<Scheduling::DateRange>& ranges);
    std::vector<Scheduling::DateRange> ranges() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setTitle(const QString& title);
    // A tool tip of the caller's that retranslation leaves alone, until reset.
    void setAddToolTip(const QString& toolTip);
    void resetAddToolTip();

    void retranslateUi() override;

    QAction* addAction() const { return m_addAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    QToolBar* toolBar() const { return m_toolBar; }
    ShrinkWrappedListView* listView() const { return m_list; }
    QWidget* rangeForm() const { return m_form; }
    QDateEdit* startEdit() const { return m_start; }
    QDateEdit* endEdit() const { return m_end; }
    QToolButton* commitButton() const { return m_commit; }
    // Under the dates: the other end moved by a date taken, and to where.
    QLabel* orderNote() const { return m_orderNote; }

signals:
    void rangeAdded(Scheduling::DateRange range);
    void rangesRemoved(std::vector<Scheduling::DateRange> ranges);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void appendRow(const Scheduling::DateRange& range);
    bool isListed(const Scheduling::DateRange& range) const;
    void sortRows();
    void openForm();
    void commitRange();
    // The range the dates give added to the list, unless it is listed; the form stays.
    void addRange();
    // A press outside the open form: the range typed into it taken, when it is whole.
    void takeTypedRange();
    // The note's size fixed to what its longer text takes, before the form shows.
    void reserveNoteRoom();
    static QString orderNoteText(bool endMoved, const QString& date);
    // A date taken at one end that passes the other: the other moves to it and says so.
    void keepInOrder(QDateEdit* taken, QDateEdit* other);
    void deleteSelected();
    void updateIcons();
    void updateDeleteEnabled(bool selected);

    QToolBar* m_toolBar;
    QLabel* m_title;
    QAction* m_addAction;
    QAction* m_deleteAction;
    ShrinkWrappedListView* m_list;
    QStandardItemModel* m_model;
    QWidget* m_form;
    QLabel* m_formHeader;
    QLabel* m_startLabel;
    QLabel* m_endLabel;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QLabel* m_orderNote;
    QToolButton* m_commit;
    PopoverPointer m_popover;
    bool m_readOnly = false;
    bool m_customAddToolTip = false;
    // Something was typed into the open form since it opened.
    bool m_formTyped = false;
};
