#pragma once

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class FlavourDefinition;
class HelpServices;
class QListView;
class QMenu;
class SuggestionItemDelegate;
class SuggestionLibrary;
class SuggestionSortModel;
class SupportWidget;
class SvgView;

// The programming suggestions of the Home tab, side by side: a click starts a
// suggestion's walkthrough, the context menu ignores a suggestion or marks it done.
class SuggestionsWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // A suggestion's walkthrough starts on the object a StartWalkthroughEvent is posted to.
    SuggestionsWidget(SuggestionLibrary* library, QObject* walkthroughStarter, QWidget* parent = nullptr);
    ~SuggestionsWidget() override;

    void retranslateUi() override;

    QListView* view() const { return m_view; }
    // The icon size the list hands the cards' delegate.
    QSize cardDecoration() const;
    SuggestionSortModel* sortModel() const { return m_sortModel; }
    // The menu for the row at the view's viewport position; null between rows. The caller
    // runs and deletes it.
    QMenu* createContextMenu(const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onClicked(const QModelIndex& index);
    void showContextMenu(const QPoint& position);
    // The row shared among as many whole cards as fit, each at least as wide as the widest
    // card's texts need: no card is cut at the row's end.
    void fitCards();

    SuggestionLibrary* m_library;
    QObject* m_walkthroughStarter;
    QListView* m_view;
    SuggestionSortModel* m_sortModel;
    SuggestionItemDelegate* m_delegate;
};

// The Home tab: the product logo above the support cards and the maker logo, with the
// suggestions beside them. The logos follow the theme.
class HomeWidget : public QWidget
{
    Q_OBJECT

public:
    // What the cards and suggestions show and start. The help services are what the support
    // cards' walkthroughs helper lists, and their walkthrough receiver is where a walkthrough
    // chosen there or a suggestion's walkthrough is asked for.
    struct Members
    {
        const FlavourDefinition* flavour = nullptr;
        SuggestionLibrary* suggestionLibrary = nullptr;
        const HelpServices* helpServices = nullptr;
    };

    explicit HomeWidget(const Members& members, QWidget* parent = nullptr);
    ~HomeWidget() override;

    void updateLogos();

    SvgView* productLogo() const { return m_productLogo; }
    SvgView* makerLogo() const { return m_makerLogo; }
    SupportWidget* supportWidget() const { return m_support; }
    SuggestionsWidget* suggestionsWidget() const { return m_suggestions; }

protected:
    bool event(QEvent* event) override;

private:
    SvgView* m_productLogo;
    SvgView* m_makerLogo;
    SupportWidget* m_support;
    SuggestionsWidget* m_suggestions;
};
