/*
 * Lays out help cards in a grid and hands web and mail addresses to the desktop when their cards
 * are clicked. createWidgets() makes the walkthroughs card and then offers each address to
 * addUrlButton(), which turns down unsuitable ones and places the rest through addToNextCell(), so
 * the order of the calls is the order on screen. New texts come through retranslateUi() and new
 * colours through updatePalette(), and both walk the same list of address cards.
 */
#include "widgets/landing/support_widget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QKeySequence>

#include "appengine/flavour_definition.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/action_texts.h"

namespace support_widget_detail {

// The cards are large targets, as the rest of the home pane's cards are.
void makeCard(QPushButton* button)
{
    button->setMinimumHeight(qRound(Korvel::dpiScaled(48)));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The application palette with the buttons in the colours of the content areas.
QPalette cardPalette()
{
    // A copy, so replacing the two button roles leaves the application's own palette as it is.
    QPalette cards = QApplication::palette();
    cards.setBrush(QPalette::Button, cards.color(QPalette::Base));
    cards.setBrush(QPalette::ButtonText, cards.color(QPalette::Text));
    return cards;
}

} // namespace support_widget_detail

using support_widget_detail::cardPalette;
using support_widget_detail::makeCard;

SupportWidget::UrlButton::UrlButton(const QUrl& url, TextFunction title, TextFunction description, QWidget* parent)
    : TranslatableWidget<QPushButton>(parent), m_url(url), m_title(std::move(title)),
      m_description(std::move(description))
{
    makeCard(this);
}

void SupportWidget::UrlButton::retranslateUi()
{
    // Either function may be empty. Calling an empty std::function throws, so an empty string is
    // used in its place.
    const QString title = m_title ? m_title() : QString();
    setText(title);
    setToolTip(formatToolTipTable(title, QKeySequence(), m_description ? m_description() : QString()));
}

SupportWidget::SupportWidget(const FlavourDefinition& flavour, const HelpServices& help, QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_flavour(flavour)
    , m_help(help)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Has to come before updatePalette(), which uses the walkthroughs button without a null check.
    createWidgets();
    updatePalette();
}

bool SupportWidget::isExternalLink(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail address has its mailbox in the path and no host, so the path must not be empty; for
    // https it is the host that must be there. Plain http is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return scheme == QLatin1String("https") && !url.host().isEmpty();
}

QUrl SupportWidget::mailtoUrl(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address literally, so a percent sign in it is encoded as %25 and not
    // read as the start of an escape.
    url.setPath(address, QUrl::DecodedMode);
    return url;
}

void SupportWidget::createWidgets()
{
    m_walkthroughsButton = new QPushButton(this);
    makeCard(m_walkthroughsButton);
    connect(m_walkthroughsButton, &QPushButton::clicked, this, &SupportWidget::showWalkthroughs);
    m_walkthroughsButton->setEnabled(m_help.canShowWalkthroughs());
    addToNextCell(m_walkthroughsButton);

    const FlavourDefinition& flavour = m_flavour;
    addUrlButton(
        flavour.helpUrl(), [] { return tr("Online Manual"); },
        [] { return tr("Open the online Help for more information about the software"); });
    if (!flavour.feedbackAddress().isEmpty())
        addUrlButton(
            mailtoUrl(flavour.feedbackAddress()), [] { return tr("Send Feedback"); },
            [] { return tr("Email us if you have feedback, questions or comments"); });
    addUrlButton(
        flavour.supportUrl(), [] { return tr("Online Support"); },
        [] { return tr("Find downloads, documentation and technical support"); });
}

SupportWidget::UrlButton* SupportWidget::addUrlButton(const QUrl& url, TextFunction title, TextFunction description)
{
    // Null is a normal result, so callers that go on to use the button have to check for it.
    if (!isExternalLink(url))
        return nullptr;
    auto* button = new UrlButton(url, std::move(title), std::move(description), this);
    // The button is both sender and context, so the captured pointer cannot outlive it.
    connect(button, &QPushButton::clicked, button, [button] {
        if (isExternalLink(button->url()))
            QDesktopServices::openUrl(button->url());
    });
    addToNextCell(button);
    m_urlButtons.append(button);
    // This method is public and can be called after the constructor's updatePalette(), so each new
    // card gets its colours here.
    button->setPalette(cardPalette());
    return button;
}

void SupportWidget::showWalkthroughs()
{
    m_help.showWalkthroughs(window());
}

void SupportWidget::addToNextCell(QWidget* widget)
{
    // The count alone gives the cell, row by row: 0 goes to row 0, column 0; 1 to row 0, column 1;
    // 2 to row 1, column 0. It goes up only after it has been used.
    m_layout->addWidget(widget, m_cellCount / 2, m_cellCount % 2);
    ++m_cellCount;
}

void SupportWidget::retranslateUi()
{
    const QString title = tr("Walkthroughs");
    m_walkthroughsButton->setText(title);
    m_walkthroughsButton->setToolTip(formatToolTipTable(
        title, QKeySequence(),
        m_help.canShowWalkthroughs() ? tr("Step-by-step instructions for guided tasks")
                                     : tr("The walkthroughs are not available in this window.")));
    // Cards not polished yet take their texts when they are; the others take them now.
    for (UrlButton* button : std::as_const(m_urlButtons)) {
        // The former state is put back instead of plain false, so that a block set elsewhere stays
        // in force.
        const bool wasBlocked = button->blockSignals(true);
        button->retranslateUi();
        button->blockSignals(wasBlocked);
    }
}

void SupportWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        updatePalette();
    TranslatableWidget<QWidget>::changeEvent(event);
}

void SupportWidget::updatePalette()
{
    // Roles set on a widget's own palette no longer follow the application's, so the colours are
    // worked out and set again on each style change.
    const QPalette cards = cardPalette();
    m_walkthroughsButton->setPalette(cards);
    for (UrlButton* button : std::as_const(m_urlButtons))
        button->setPalette(cards);
}
