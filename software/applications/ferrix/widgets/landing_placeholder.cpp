/*
 * Builds a plain start page from standard Qt widgets: a heading, two buttons that stand for the
 * actions passed in, and a list of recent files that gives way to a line of text when there are
 * none. The list is rebuilt whenever RecentFiles reports a change, and choosing an entry sends its
 * path back through that object's triggered signal, so the opening itself is left to whoever
 * listens there. The constructor fills the texts and the list last, once the widgets they need
 * exist.
 */
#include "widgets/landing_placeholder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/settings/recent_files.h"

namespace {

// A push button that stands for the action: its text, tool tip and enabled state follow.
QPushButton* landingButton(QAction* action, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setMinimumWidth(qRound(Korvel::dpiScaled(180)));
    // Without an action the button keeps its place in the layout but has no text and nothing to
    // trigger.
    if (!action)
        return button;
    auto follow = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
    };
    // Run once by hand, as changed() reports only what happens from now on.
    follow();
    // Each of the two connections has the button at one end and the action at the other, so both
    // end when either object is destroyed.
    QObject::connect(action, &QAction::changed, button, follow);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

LandingPlaceholder::LandingPlaceholder(RecentFiles* recentFiles, QAction* newAction, QAction* openAction,
                                       QWidget* parent)
    : QWidget(parent), m_recentFiles(recentFiles), m_heading(new QLabel(this)), m_recentHeading(new QLabel(this)),
      m_noRecentFiles(new QLabel(this)), m_recentList(new QListWidget(this))
{
    setObjectName(QStringLiteral("landingWidget"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    QFont headingFont = m_heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 2);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    QFont sectionFont = m_recentHeading->font();
    sectionFont.setBold(true);
    m_recentHeading->setFont(sectionFont);
    m_noRecentFiles->setForegroundRole(QPalette::PlaceholderText);
    // A fixed height keeps the labels at their size hint and leaves spare height to the list.
    for (QLabel* label : {m_heading, m_recentHeading, m_noRecentFiles})
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_recentList->setObjectName(QStringLiteral("recentProjects"));
    m_recentList->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one item for all of them, which holds as long as every entry is a
    // single line in the same font.
    m_recentList->setUniformItemSizes(true);
    m_recentList->setMaximumWidth(qRound(Korvel::dpiScaled(560)));
    // Cutting in the middle keeps both the project's name at the start and the last folders of its
    // path in sight.
    m_recentList->setTextElideMode(Qt::ElideMiddle);
    // One click opens; Return opens the current entry. A double click is a click first, so
    // the activation it also causes is not taken as a second request.
    connect(m_recentList, &QListWidget::itemClicked, this, &LandingPlaceholder::openItem);
    // The activation of a double click is sent on the second press, while the button is still
    // down, so mouseButtons() is not empty then; with Return it is.
    connect(m_recentList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            openItem(item);
    });

    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(qRound(Korvel::dpiScaled(8)));
    buttons->addWidget(landingButton(newAction, this));
    buttons->addWidget(landingButton(openAction, this));
    buttons->addStretch(1);

    auto* recent = new QVBoxLayout();
    recent->setSpacing(qRound(Korvel::dpiScaled(8)));
    recent->addWidget(m_recentHeading);
    recent->addWidget(m_noRecentFiles);
    recent->addWidget(m_recentList, 1);
    // Matters while the list is hidden: the spacer then takes the free height and keeps the
    // heading and the note at the top. While the list is visible, its stretch of 1 wins over this
    // 0.
    recent->addStretch(0);

    auto* columns = new QHBoxLayout();
    columns->setSpacing(qRound(Korvel::dpiScaled(48)));
    columns->addLayout(buttons);
    columns->addLayout(recent, 1);

    auto* layout = new QVBoxLayout(this);
    const int margin = qRound(Korvel::dpiScaled(48));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(qRound(Korvel::dpiScaled(24)));
    layout->addWidget(m_heading);
    layout->addLayout(columns, 1);

    if (m_recentFiles)
        connect(m_recentFiles, &RecentFiles::changed, this, &LandingPlaceholder::refillRecentFiles);
    retranslate();
    refillRecentFiles();
}

void LandingPlaceholder::retranslate()
{
    m_heading->setText(QCoreApplication::applicationName());
    m_recentHeading->setText(tr("Recent projects"));
    m_noRecentFiles->setText(tr("Projects you open or save appear here."));
}

void LandingPlaceholder::refillRecentFiles()
{
    m_recentList->clear();
    // With no RecentFiles the page still works, as one with an empty list.
    const QStringList files = m_recentFiles ? m_recentFiles->list() : QStringList();
    for (const QString& path : files) {
        const QFileInfo info(path);
        // Naming the list as parent also appends the item to it and makes the list its owner.
        auto* item = new QListWidgetItem(info.completeBaseName() + QStringLiteral("  —  ") +
                                             QDir::toNativeSeparators(info.absolutePath()),
                                         m_recentList);
        // The visible text has lost the extension ("tour.v2.abc" shows as "tour.v2"), so the full
        // path is kept with the item for openItem().
        item->setData(Qt::UserRole, path);
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    // Exactly one of the note and the list is visible after each refill.
    m_noRecentFiles->setVisible(files.isEmpty());
    m_recentList->setVisible(!files.isEmpty());
}

void LandingPlaceholder::openItem(QListWidgetItem* item)
{
    if (!item || !m_recentFiles)
        return;
    // Opening may refill the list, which deletes the item: take the path first.
    const QString path = item->data(Qt::UserRole).toString();
    // Qt signals are public functions, so this class can emit one that belongs to RecentFiles and
    // reach everything connected to it.
    emit m_recentFiles->triggered(path);
}
