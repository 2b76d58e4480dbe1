#pragma once

#include <functional>

#include <QList>
#include <QPushButton>
#include <QUrl>

#include "appengine/services/help_services.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class FlavourDefinition;
class QGridLayout;
class QObject;

// The home pane's block of help cards, two to a row: Walkthroughs, then the edition's
// online manual, feedback mail (only when the edition names an address) and online
// support. The cards take the colours of the theme's content areas.
class SupportWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    using TextFunction = std::function<QString()>;

    // A card that opens its address in the browser or mail program. Its texts come from
    // functions so that they are translated again on every language change.
    class UrlButton : public TranslatableWidget<QPushButton>
    {
    public:
        UrlButton(const QUrl& url, TextFunction title, TextFunction description, QWidget* parent);

        const QUrl& url() const { return m_url; }
        void retranslateUi() override;

    private:
        QUrl m_url;
        TextFunction m_title;
        TextFunction m_description;
    };

    // The edition names the addresses. The Walkthroughs card runs what the help services
    // show the walkthroughs with, and is off where they have none.
    SupportWidget(const FlavourDefinition& flavour, const HelpServices& help, QWidget* parent = nullptr);

    // Adds a card in the next cell. Creates nothing (and uses no cell) for an empty
    // address or for one that is not https or mailto: only those leave the program.
    UrlButton* addUrlButton(const QUrl& url, TextFunction title, TextFunction description);

    QPushButton* walkthroughsButton() const { return m_walkthroughsButton; }
    const QList<UrlButton*>& urlButtons() const { return m_urlButtons; }

    void retranslateUi() override;

    // Whether an address may be handed to the system: https and mailto only.
    static bool isExternalLink(const QUrl& url);
    // A mailto address with the mailbox percent-encoded, so that characters such as '?'
    // or '&' in it cannot add headers or recipients to the mail.
    static QUrl mailtoUrl(const QString& address);

protected:
    void changeEvent(QEvent* event) override;

private:
    void createWidgets();
    void updatePalette();
    void addToNextCell(QWidget* widget);
    void showWalkthroughs();

    const FlavourDefinition& m_flavour;
    HelpServices m_help;
    QGridLayout* m_layout;
    QPushButton* m_walkthroughsButton = nullptr;
    QList<UrlButton*> m_urlButtons;
    int m_cellCount = 0;
};
